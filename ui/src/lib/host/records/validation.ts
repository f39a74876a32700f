import { z } from '$lib/zod';
import { jsonMap, text, uuid } from './values';

// The answer records are the command declaration's (declared.ts).
export { IssueTarget, ValidationIssue, ValidationIssueList, ValidationResult } from './declared';

/** Checked before it is sent: a malformed input never reaches the host. */
export const ValidateReportInput = z.strictObject({
  context: jsonMap,
  extracted: jsonMap,
  conclusion_override: text.nullable(),
  supersedes_report_id: uuid.nullable(),
  clinic_id: uuid.nullable().default(null),
});
export type ValidateReportInput = z.output<typeof ValidateReportInput>;
