import { invokeDeclared } from '../invoke';
import type { StagedFileView } from '../records/files';
import type { IssuedReport } from '../records/reports';

/** Opens the file dialog; `current` names the staged files the page still shows. */
export function pickWorksheetFiles(current: readonly string[] = []): Promise<StagedFileView[]> {
  return invokeDeclared('pick_worksheet_files', { current: [...current] });
}

export function discardWorksheetFile(id: string): Promise<unknown> {
  return invokeDeclared('discard_worksheet_file', { id });
}

export function openReportPdf(id: string): Promise<IssuedReport> {
  return invokeDeclared('open_report_pdf', { id });
}

/** Resolves true when a copy was written, false when the dialog was cancelled (unchecked). */
export function saveReportPdf(handle: string): Promise<unknown> {
  return invokeDeclared('save_report_pdf', { handle });
}

export function discardReportPdf(handle: string): Promise<unknown> {
  return invokeDeclared('discard_report_pdf', { handle });
}
