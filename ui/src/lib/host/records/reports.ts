import { z } from '$lib/zod';
import { PatientRecord } from './patients';
import { ClinicRecord } from './profile';
import { integer, isoDateTime, jsonMap, text, uuid } from './values';

export const IssuedReport = z.strictObject({
  handle: uuid,
  url: text.refine(
    (value) =>
      value.startsWith('quillora-pdf://localhost/') || value.startsWith('http://quillora-pdf.localhost/'),
  ),
  reportId: uuid,
  fileName: text.regex(/^laudo-[0-9a-f-]+\.pdf$/),
  chargedCents: integer.nullable(),
  balanceCents: integer.nullable(),
});
export type IssuedReport = z.output<typeof IssuedReport>;

export const ReportHistoryEntry = z.strictObject({
  id: uuid,
  report_kind: text.nullable(),
  ga_display: text.nullable(),
  charged_cents: integer,
  month_sequence: integer.nullable(),
  created_at: isoDateTime.nullable(),
  supersedes: text.nullable(),
  rectification: text.nullable(),
  ruleset_version: text.nullable(),
});
export type ReportHistoryEntry = z.output<typeof ReportHistoryEntry>;

export const ReportHistory = z.strictObject({
  reports: z.array(ReportHistoryEntry),
});
export type ReportHistory = z.output<typeof ReportHistory>;

export const ReportRevision = z.strictObject({
  report_id: uuid,
  report_kind: text,
  patient: PatientRecord,
  context: jsonMap,
  extracted: jsonMap,
  conclusion_override: text.nullable(),
  clinic: ClinicRecord.nullish(),
});
export type ReportRevision = z.output<typeof ReportRevision>;
