// The PDF renderer, fetched from the embedded assets the first time a PDF is shown: the library
// is a chunk of its own and its worker is a module worker from the page's origin. One worker
// serves every document, so a second PDF does not start another.
import type { PDFDocumentLoadingTask, PDFDocumentProxy, PDFPageProxy, PDFWorker } from 'pdfjs-dist';
import { warmUpDocument } from './warmUpDocument';

export type { PDFDocumentLoadingTask, PDFDocumentProxy, PDFPageProxy };
export type PageViewport = ReturnType<PDFPageProxy['getViewport']>;

/** A page's words being laid into its text layer; cancelled when the page goes. */
export interface TextLayerTask {
  promise: Promise<void>;
  cancel(): void;
}

/**
 * Lays the page's words into `container` as transparent, selectable text at their places on the
 * page drawn at `viewport` (in CSS pixels): what assistive technology reads and a selection takes.
 */
export type DrawPageText = (
  page: PDFPageProxy,
  container: HTMLElement,
  viewport: PageViewport,
) => TextLayerTask;

/** What the viewer needs of the renderer. */
export interface PdfRenderer {
  /** Starts loading the document at `url` (read by the renderer itself, never by the page). */
  open(url: string): PDFDocumentLoadingTask;
  /**
   * Starts the worker and draws a small document of its own once, ahead of the first real one:
   * the first opening then waits only for its document. Nothing of it stays but the worker.
   */
  warm(): void;
  /** Starts loading a document the page already holds (its bytes pass to the renderer). */
  openBytes(data: Uint8Array): PDFDocumentLoadingTask;
  drawText: DrawPageText;
}

/** The renderer's own text layer, fed the page's words as the worker reads them. */
export function drawPageText(
  library: Pick<typeof import('pdfjs-dist'), 'TextLayer'>,
  page: PDFPageProxy,
  container: HTMLElement,
  viewport: PageViewport,
): TextLayerTask {
  const layer = new library.TextLayer({ textContentSource: page.streamTextContent(), container, viewport });
  return { promise: layer.render(), cancel: () => layer.cancel() };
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
          // Fonts a document does not embed (the standard ones, as the service's Helvetica) are
          // drawn in the system's generic families at the document's own glyph widths. Faces
          // built from system fonts for each document cost a font lookup at every opening, and
          // the web process kept about 2 MiB of every document's faces after it had gone.
          useSystemFonts: false,
        });
      let warming: Promise<void> | null = null;
      const warm = async (): Promise<void> => {
        await sharedWorker().promise;
        const task = load({ data: warmUpDocument() });
        const canvas = document.createElement('canvas');
        try {
          const page = await (await task.promise).getPage(1);
          const viewport = page.getViewport({ scale: 0.25 });
          canvas.width = Math.ceil(viewport.width);
          canvas.height = Math.ceil(viewport.height);
          const context = canvas.getContext('2d');
          if (context !== null) await page.render({ canvas: null, canvasContext: context, viewport }).promise;
        } finally {
          canvas.width = 0;
          canvas.height = 0;
          await task.destroy();
        }
      };
      return {
        // A worker that cannot start is the document's failure, when one is opened; the warm-up
        // itself leaves no unhandled rejection behind.
        warm: () => {
          warming ??= warm().catch(() => undefined);
        },
        open: (url: string) => load({ url }),
        openBytes: (data: Uint8Array) => load({ data }),
        drawText: (page: PDFPageProxy, container: HTMLElement, viewport: PageViewport) =>
          drawPageText(pdfjs, page, container, viewport),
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
