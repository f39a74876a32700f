// The PDF renderer, fetched from the embedded assets the first time a PDF is shown: the library
// is a chunk of its own and its worker is a module worker from the page's origin. One worker
// serves every document, so a second PDF does not start another.
import type { PDFDocumentLoadingTask, PDFDocumentProxy, PDFPageProxy, PDFWorker } from 'pdfjs-dist';

export type { PDFDocumentLoadingTask, PDFDocumentProxy, PDFPageProxy };

/** What the viewer needs of the renderer. */
export interface PdfRenderer {
  /** Starts loading the document at `url` (read by the renderer itself, never by the page). */
  open(url: string): PDFDocumentLoadingTask;
  /** Starts the worker ahead of the first document (it takes longest of the first opening). */
  warm(): void;
  /** Starts loading a document the page already holds (its bytes pass to the renderer). */
  openBytes(data: Uint8Array): PDFDocumentLoadingTask;
}

interface Modules {
  library: () => Promise<typeof import('pdfjs-dist')>;
  workerUrl: () => Promise<string>;
}

const MODULES: Modules = {
  library: () => import('pdfjs-dist'),
  workerUrl: () => import('pdfjs-dist/build/pdf.worker.min.mjs?url').then((module) => module.default),
};

export function createPdfRendererLoader(modules: Modules = MODULES): () => Promise<PdfRenderer> {
  let loading: Promise<PdfRenderer> | null = null;
  return () => {
    loading ??= (async () => {
      const [pdfjs, workerUrl] = await Promise.all([modules.library(), modules.workerUrl()]);
      pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;
      let worker: PDFWorker | null = null;
      const sharedWorker = (): PDFWorker => {
        if (worker === null || worker.destroyed) worker = new pdfjs.PDFWorker();
        return worker;
      };
      const load = (source: { url: string } | { data: Uint8Array }): PDFDocumentLoadingTask =>
        pdfjs.getDocument({
          ...source,
          worker: sharedWorker(),
          // The whole file in one request: the private scheme answers no ranges.
          disableRange: true,
          disableStream: true,
          disableAutoFetch: true,
          // The policy admits no WebAssembly; the decoders run in plain JavaScript.
          useWasm: false,
        });
      return {
        // A worker that cannot start is the document's failure, when one is opened; the warm-up
        // itself leaves no unhandled rejection behind.
        warm: () => void sharedWorker().promise.catch(() => undefined),
        open: (url: string) => load({ url }),
        openBytes: (data: Uint8Array) => load({ data }),
      };
    })().catch((failure: unknown) => {
      // A chunk that failed to arrive is fetched again next time.
      loading = null;
      throw failure;
    });
    return loading;
  };
}

export const loadPdfRenderer = createPdfRendererLoader();
