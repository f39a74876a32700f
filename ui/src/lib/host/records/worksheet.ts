import { z } from '$lib/zod';
import { jsonMap, jsonValue, nonEmptyText, text } from './values';

export const ExtractionNotice = z.strictObject({
  kind: z.enum(['discarded', 'invalid', 'converted', 'rounded', 'unreadable']),
  field: nonEmptyText,
  message: nonEmptyText,
});
export type ExtractionNotice = z.output<typeof ExtractionNotice>;

export const DerivedValuePremise = z.looseObject({
  field: text,
  value: jsonValue,
});

export const DerivedValue = z.looseObject({
  rule_id: text,
  field: text,
  value: jsonValue,
  premises: z.array(DerivedValuePremise),
  source_id: text,
  rationale: text,
});
export type DerivedValue = z.output<typeof DerivedValue>;

export const CalculationStatus = z.looseObject({
  code: text,
  message: text.nullish(),
});
export type CalculationStatus = z.output<typeof CalculationStatus>;

export const WorksheetResult = z.looseObject({
  context: jsonMap,
  extracted: jsonMap,
  extraction_proof: nonEmptyText,
  extraction_notices: z.array(ExtractionNotice).optional(),
  fmf: jsonMap.nullable(),
  calculation_status: CalculationStatus,
  derived_values: z.array(DerivedValue).optional(),
  derivation_ruleset_version: text.optional(),
});
export type WorksheetResult = z.output<typeof WorksheetResult>;

export const RecalculationResult = z.looseObject({
  context: jsonMap,
  fmf: jsonMap.nullable(),
  calculation_status: CalculationStatus,
  derived_values: z.array(DerivedValue).optional(),
  derivation_ruleset_version: text.optional(),
});
export type RecalculationResult = z.output<typeof RecalculationResult>;
