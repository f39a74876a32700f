// A stand-in for the PDF renderer: documents whose opening and pages the test settles by hand.
import { vi } from 'vitest';
import { deferred, type Deferred } from './deferred';
import type { PdfRenderer, PDFDocumentLoadingTask, PDFPageProxy } from '../lib/pdf/pdfjs';

export interface FakePage {
  number: number;
  getViewport: ReturnType<typeof vi.fn>;
  render: ReturnType<typeof vi.fn>;
  cleanup: ReturnType<typeof vi.fn>;
}

export interface FakeDocument {
  url: string;
  opened: Deferred<unknown>;
  pages: Array<Deferred<PDFPageProxy>>;
  /** Every `getPage` asked for, by page number (a page asked again is the same promise). */
  getPage: ReturnType<typeof vi.fn>;
  destroy: ReturnType<typeof vi.fn>;
  /** Opens the document with `count` pages; each page waits for `resolvePage`. */
  resolveOpen(count: number): void;
  /** The page, 595 × 842 points unless `size` says otherwise. */
  resolvePage(number: number, size?: { width: number; height: number }): FakePage;
}

export function fakePage(number: number, size = { width: 595, height: 842 }): FakePage {
  return {
    number,
    getViewport: vi.fn(({ scale }: { scale: number }) => ({
      width: size.width * scale,
      height: size.height * scale,
    })),
    render: vi.fn(() => ({ promise: new Promise<void>(() => {}), cancel: vi.fn() })),
    cleanup: vi.fn(() => true),
  };
}

export function fakeRenderer(): PdfRenderer & { documents: FakeDocument[] } {
  const documents: FakeDocument[] = [];
  const renderer = {
    documents,
    warm: vi.fn(),
    /** Lays "Texto da página N" into the layer at once. */
    drawText: vi.fn((page: PDFPageProxy, container: HTMLElement) => {
      const words = document.createElement('span');
      words.textContent = `Texto da página ${(page as unknown as FakePage).number}`;
      container.append(words);
      return { promise: Promise.resolve(), cancel: vi.fn() };
    }),
    /** Bytes held by the page open as the URL "bytes:" and their length. */
    openBytes: (data: Uint8Array): PDFDocumentLoadingTask => renderer.open(`bytes:${data.length}`),
    open(url: string): PDFDocumentLoadingTask {
      const opened = deferred<unknown>();
      const document: FakeDocument = {
        url,
        opened,
        pages: [],
        getPage: vi.fn((n: number) => document.pages[n - 1]!.promise),
        destroy: vi.fn(async () => {}),
        resolveOpen(count) {
          document.pages = Array.from({ length: count }, () => deferred<PDFPageProxy>());
          opened.resolve({ numPages: count, getPage: document.getPage });
        },
        resolvePage(number, size) {
          const page = fakePage(number, size);
          document.pages[number - 1]!.resolve(page as unknown as PDFPageProxy);
          return page;
        },
      };
      documents.push(document);
      return { promise: opened.promise, destroy: document.destroy } as unknown as PDFDocumentLoadingTask;
    },
  };
  return renderer;
}
