import type { ConclusionReply, MeasurementsReply } from '../records/builder';
import type { IssuedReport, ReportHistory, ReportRevision } from '../records/reports';
import { ValidateReportInput, type ValidationResult } from '../records/validation';
import type { JsonMap } from '../records/values';
import type { RecalculationResult, WorksheetResult } from '../records/worksheet';
import { issuedButUnavailable } from '../errors';
import { invokeCommand, invokeDeclared } from '../invoke';
import { PAGE_ANSWERS } from './declared';

/** The generation input as the review builds it; keys are the service's. */
export interface GenerateReportInput {
  emission_id: string;
  context: JsonMap;
  extracted: JsonMap;
  extracted_original: JsonMap | null;
  extraction_proof: string | null;
  conclusion_override: string | null;
  supersedes_report_id: string | null;
  rectification: string | null;
  clinic_id: string | null;
  [key: string]: unknown;
}

export function processWorksheet(ids: readonly string[], context: JsonMap): Promise<WorksheetResult> {
  return invokeDeclared('process_worksheet', { ids: [...ids], context });
}

export function builderConclusion(
  reportKind: string,
  body: string,
  styleGuide: string | null = null,
): Promise<ConclusionReply> {
  return invokeDeclared('builder_conclusion', {
    input: { report_kind: reportKind, body, style_guide: styleGuide },
  });
}

export function builderMeasurements(
  reportKind: string,
  extracted: JsonMap,
  styleGuide: string | null = null,
): Promise<MeasurementsReply> {
  return invokeDeclared('builder_measurements', {
    input: { report_kind: reportKind, extracted, style_guide: styleGuide },
  });
}

export function recalculateReport(context: JsonMap, extracted: JsonMap): Promise<RecalculationResult> {
  return invokeDeclared('recalculate_report', { input: { context, extracted } });
}

/**
 * Checks the input before sending; a malformed one fails with a plain Error,
 * which screens show as the generic failure text.
 */
export async function validateReport(
  context: JsonMap,
  extracted: JsonMap,
  conclusionOverride: string | null,
  supersedesReportId: string | null,
  clinicId: string | null = null,
): Promise<ValidationResult> {
  const checked = ValidateReportInput.safeParse({
    context,
    extracted,
    conclusion_override: conclusionOverride,
    supersedes_report_id: supersedesReportId,
    clinic_id: clinicId,
  });
  if (!checked.success) throw new Error('validate_report: input breaks ValidateReportInput');
  return invokeDeclared('validate_report', { input: checked.data });
}

/**
 * The host answers a result only after the service issued, and may have
 * charged, the report: a result the record refuses is therefore the host's
 * own failure after a charge, never an incompatible reply to try again after.
 */
export async function generateReport(input: GenerateReportInput): Promise<IssuedReport> {
  const result = await invokeCommand('generate_report', { input });
  const checked = PAGE_ANSWERS.generate_report.safeParse(result);
  if (!checked.success) throw issuedButUnavailable();
  return checked.data;
}

export function getReportHistory(): Promise<ReportHistory> {
  return invokeDeclared('get_report_history');
}

export function getReportRevision(id: string): Promise<ReportRevision> {
  return invokeDeclared('get_report_revision', { id });
}
