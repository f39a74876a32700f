import { discardWorksheetFile, pickWorksheetFiles } from '$lib/host/commands/files';
import { getTraining, retryTraining, trainingFile, uploadTraining } from '$lib/host/commands/training';
import type { StagedFileView } from '$lib/host/records/files';
import type { TrainingFile, TrainingState } from '$lib/host/records/training';
import { loadPdfRenderer, type PdfRenderer, type PDFPageProxy } from '$lib/pdf/pdfjs';

/** A PDF sample opened for viewing: its first pages, and how to let it go. */
export interface OpenedPdf {
  pages: PDFPageProxy[];
  close(): void;
}

export const MAX_SAMPLE_PAGES = 10;

/** What the training screen asks of the host. */
export interface TrainingServices {
  get(reportKind: string): Promise<TrainingState>;
  pickFiles(): Promise<StagedFileView[]>;
  upload(ids: readonly string[], reportKind: string): Promise<TrainingState>;
  discard(id: string): Promise<unknown>;
  file(sampleId: string): Promise<TrainingFile>;
  retry(sampleId: string): Promise<unknown>;
  /** Opens a PDF from its Base64 bytes, with at most `maxPages` of its first pages. */
  openPdf(base64: string, maxPages: number): Promise<OpenedPdf>;
}

function decodeBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export async function openPdfSample(
  load: () => Promise<PdfRenderer>,
  base64: string,
  maxPages: number,
): Promise<OpenedPdf> {
  const task = (await load()).openBytes(decodeBase64(base64));
  try {
    const document = await task.promise;
    const count = Math.min(document.numPages, maxPages);
    const pages = await Promise.all(Array.from({ length: count }, (_, index) => document.getPage(index + 1)));
    return { pages, close: () => void task.destroy() };
  } catch (failure) {
    void task.destroy();
    throw failure;
  }
}

export const hostTrainingServices: TrainingServices = {
  get: getTraining,
  pickFiles: () => pickWorksheetFiles([]),
  upload: uploadTraining,
  discard: discardWorksheetFile,
  file: trainingFile,
  retry: retryTraining,
  openPdf: (base64, maxPages) => openPdfSample(loadPdfRenderer, base64, maxPages),
};
