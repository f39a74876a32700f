import { z } from '$lib/zod';
import { jsonMap, text, uuid } from './values';
import { DerivedValue } from './worksheet';

export const ValidationIssue = z.looseObject({
  severity: z.enum(['info', 'warning', 'error']),
  field: text,
  message: text,
  source_id: text,
  obligation_level: text,
  applicability: text,
  policy: text,
  target: z.looseObject({
    route: z.enum(['review', 'patient', 'profile', 'clinic', 'global']),
    field_keys: z.array(text),
  }),
});
export type ValidationIssue = z.output<typeof ValidationIssue>;

export const ValidationIssueList = z.array(ValidationIssue);

export const ValidationResult = z.looseObject({
  ready: z.boolean(),
  issues: ValidationIssueList,
  derived_values: z.array(DerivedValue).optional(),
  derivation_ruleset_version: text.optional(),
});
export type ValidationResult = z.output<typeof ValidationResult>;

/** Checked before it is sent: a malformed input never reaches the host. */
export const ValidateReportInput = z.strictObject({
  context: jsonMap,
  extracted: jsonMap,
  conclusion_override: text.nullable(),
  supersedes_report_id: uuid.nullable(),
  clinic_id: uuid.nullable().default(null),
});
export type ValidateReportInput = z.output<typeof ValidateReportInput>;
