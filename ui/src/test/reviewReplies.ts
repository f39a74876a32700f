// Host replies of an open review, shared by the unit tests and the page tests.

export const FILE_A = 'a8f5f167-f44f-4964-a6c8-ad7f9f1b2c01';
export const FILE_B = 'c9bf9e57-1685-4c89-bafb-ff5af830be8a';

export function stagedPdf(id: string, fileName: string, outputBytes = 480_000) {
  return {
    id,
    fileName,
    outputBytes,
    kind: 'pdf',
    width: null,
    height: null,
    pageCount: 2,
    previewDataUrl: null,
  };
}

/** Two exam files as the file dialog stages them. */
export function stagedExamFiles() {
  return [stagedPdf(FILE_A, 'planilha-biometria.pdf'), stagedPdf(FILE_B, 'laudo-anterior.pdf', 210_000)];
}

export function trainingState(reportKind: string, guide: string | null = null) {
  return { id: null, report_kind: reportKind, revision: 0, guide, samples: [] };
}

export function readyRecalculation(context: Record<string, unknown> = {}) {
  return { context, fmf: {}, calculation_status: { code: 'ready' } };
}

export function notReady() {
  return { ready: false, issues: [] };
}

/** A reading of the exam's files, with the service's proof of it. */
export function worksheetReading(
  extracted: Record<string, unknown> = { exam_date_iso_extracted: '2026-03-02' },
) {
  return {
    context: {},
    extracted,
    extraction_proof: 'prova-de-leitura',
    fmf: null,
    calculation_status: { code: 'ready' },
  };
}

/** The host's answer to an emission that issued the report. */
export function issuedReport(balanceCents: number | null = 13510) {
  return {
    handle: '0f8fad5b-d9cb-469f-a165-70867728950e',
    url: 'quillora-pdf://localhost/0f8fad5b-d9cb-469f-a165-70867728950e',
    reportId: 'f47ac10b-58cc-4372-a567-0e02b2c3d479',
    fileName: 'laudo-f47ac10b-58cc-4372-a567-0e02b2c3d479.pdf',
    chargedCents: 1490,
    balanceCents,
  };
}
