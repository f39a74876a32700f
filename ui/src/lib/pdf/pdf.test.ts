import { render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import PdfPageCanvas, { PAGE_SCALE } from './PdfPageCanvas.svelte';
import { createPdfRendererLoader, type PDFPageProxy } from './pdfjs';

function fakePage(width: number, height: number) {
  const cancel = vi.fn();
  let rejectRender: (reason: unknown) => void = () => {};
  const renderCall = vi.fn((_params: unknown) => ({
    promise: new Promise<void>((_resolve, reject) => (rejectRender = reject)),
    cancel,
  }));
  const page = {
    getViewport: vi.fn(({ scale }: { scale: number }) => ({ width: width * scale, height: height * scale })),
    render: renderCall,
  };
  return {
    page: page as unknown as PDFPageProxy,
    fake: page,
    cancel,
    rejectRender: (r: unknown) => rejectRender(r),
  };
}

describe('PdfPageCanvas', () => {
  afterEach(() => vi.restoreAllMocks());

  it('sizes the canvas to the page at scale 1.45, rounded up, and draws into its 2D context', () => {
    const context = { marker: 'context' } as unknown as CanvasRenderingContext2D;
    const getContext = vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(context);
    const { page, fake } = fakePage(595.3, 841.9);
    render(PdfPageCanvas, { page, number: 2 });

    const canvas = screen.getByRole('img', { name: 'Página 2 do PDF' }) as HTMLCanvasElement;
    expect(PAGE_SCALE).toBe(1.45);
    expect(fake.getViewport).toHaveBeenCalledWith({ scale: 1.45 });
    expect([canvas.width, canvas.height]).toEqual([Math.ceil(595.3 * 1.45), Math.ceil(841.9 * 1.45)]);
    expect(getContext).toHaveBeenCalledWith('2d');
    expect(fake.render).toHaveBeenCalledOnce();
    expect(fake.render.mock.calls[0]![0]).toMatchObject({ canvas: null, canvasContext: context });
  });

  it('draws once at the width it is shown, in device pixels, once it is laid out', () => {
    const context = {} as CanvasRenderingContext2D;
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(context);
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(900);
    vi.spyOn(window, 'devicePixelRatio', 'get').mockReturnValue(2);
    const { page, fake } = fakePage(600, 800);
    render(PdfPageCanvas, { page, number: 1 });

    const canvas = screen.getByRole('img', { name: 'Página 1 do PDF' }) as HTMLCanvasElement;
    expect([canvas.width, canvas.height]).toEqual([1800, 2400]);
    expect(fake.render).toHaveBeenCalledOnce();
    expect(fake.render.mock.calls[0]![0]).toMatchObject({ viewport: { width: 1800, height: 2400 } });
  });

  it('draws nothing, and does not throw, when the canvas has no 2D context', () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    const { page, fake } = fakePage(100, 50);
    expect(() => render(PdfPageCanvas, { page, number: 1 })).not.toThrow();
    expect(fake.render).not.toHaveBeenCalled();
    expect((screen.getByRole('img', { name: 'Página 1 do PDF' }) as HTMLCanvasElement).width).toBe(145);
  });

  it('cancels a drawing still running when it goes away, and a failed drawing stays quiet', async () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({} as CanvasRenderingContext2D);
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    const { page, cancel, rejectRender } = fakePage(100, 50);
    const { unmount } = render(PdfPageCanvas, { page, number: 1 });
    const canvas = screen.getByRole('img', { name: 'Página 1 do PDF' }) as HTMLCanvasElement;
    unmount();
    expect(cancel).toHaveBeenCalledOnce();
    // Its pixels go with it, drawn or not.
    expect([canvas.width, canvas.height]).toEqual([0, 0]);
    rejectRender(new Error('Rendering cancelled, page 1'));
    await new Promise((resolve) => setTimeout(resolve, 0));
    process.off('unhandledRejection', unhandled);
    expect(unhandled).not.toHaveBeenCalled();
  });
});

describe('the renderer loader', () => {
  function fakeLibrary(workerStarts: () => Promise<void> = () => Promise.resolve()) {
    class PDFWorker {
      static started = 0;
      destroyed = false;
      readonly promise = workerStarts();
      constructor() {
        PDFWorker.started += 1;
      }
    }
    return {
      GlobalWorkerOptions: { workerSrc: '' },
      PDFWorker,
      getDocument: vi.fn((params: object) => ({ params })),
    };
  }

  it('loads once, points the worker at the embedded worker module, shares one worker and opens without ranges, streaming or WebAssembly', async () => {
    const library = fakeLibrary();
    const modules = {
      library: vi.fn(async () => library as never),
      workerUrl: vi.fn(async () => './assets/pdf.worker.min-abc123.mjs'),
    };
    const load = createPdfRendererLoader(modules);
    const [first, second] = await Promise.all([load(), load()]);
    expect(first).toBe(second);
    expect(await load()).toBe(first);
    expect(modules.library).toHaveBeenCalledOnce();
    expect(library.GlobalWorkerOptions.workerSrc).toBe('./assets/pdf.worker.min-abc123.mjs');

    first.warm();
    first.open('quillora-pdf://localhost/2d9a');
    first.open('quillora-pdf://localhost/77b0');
    const [[a], [b]] = library.getDocument.mock.calls as unknown as [
      [Record<string, unknown>],
      [Record<string, unknown>],
    ];
    expect(a).toMatchObject({
      url: 'quillora-pdf://localhost/2d9a',
      disableRange: true,
      disableStream: true,
      useWasm: false,
      useSystemFonts: false,
    });
    expect(a.worker).toBeInstanceOf(library.PDFWorker); // the one the warm-up started
    expect(b.worker).toBe(a.worker);
    expect(library.PDFWorker.started).toBe(1);
    (a.worker as { destroyed: boolean }).destroyed = true;
    first.open('quillora-pdf://localhost/9f10');
    expect((library.getDocument.mock.calls[2] as unknown as [Record<string, unknown>])[0].worker).not.toBe(
      a.worker,
    );
  });

  it('warms once: the shared worker draws a small document of its own, whose canvas and document then go', async () => {
    const render = vi.fn((_params: { canvasContext: unknown; viewport: unknown }) => ({
      promise: Promise.resolve(),
    }));
    const destroy = vi.fn(async () => {});
    const library = fakeLibrary();
    library.getDocument.mockImplementation((params: object) => ({
      params,
      destroy,
      promise: Promise.resolve({
        getPage: async () => ({
          getViewport: ({ scale }: { scale: number }) => ({ width: 595 * scale, height: 842 * scale }),
          render,
        }),
      }),
    }));
    const context = {} as CanvasRenderingContext2D;
    const canvases: HTMLCanvasElement[] = [];
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (
      this: HTMLCanvasElement,
    ) {
      canvases.push(this);
      return context as never;
    });
    const renderer = await createPdfRendererLoader({
      library: async () => library as never,
      workerUrl: async () => './assets/pdf.worker.mjs',
    })();
    renderer.warm();
    renderer.warm();
    await vi.waitFor(() => expect(destroy).toHaveBeenCalledOnce());
    expect(library.getDocument).toHaveBeenCalledOnce();
    const [params] = library.getDocument.mock.calls[0] as unknown as [Record<string, unknown>];
    expect(new TextDecoder().decode(params.data as Uint8Array)).toMatch(/^%PDF-1\.4\n/);
    expect(params).toMatchObject({ useWasm: false, useSystemFonts: false });
    expect(render).toHaveBeenCalledOnce();
    expect(render.mock.calls[0]![0].canvasContext).toBe(context);
    expect(canvases).toHaveLength(1);
    expect([canvases[0]!.width, canvases[0]!.height]).toEqual([0, 0]);
    // A document opened later shares the worker the warm-up started.
    renderer.open('quillora-pdf://localhost/2d9a');
    expect((library.getDocument.mock.calls[1] as unknown as [Record<string, unknown>])[0].worker).toBe(
      params.worker,
    );
    expect(library.PDFWorker.started).toBe(1);
  });

  it('warms a worker that cannot start without leaving an unhandled rejection', async () => {
    // Vitest fails the run on an unhandled rejection, as a page would log one.
    const library = fakeLibrary(() => Promise.reject(new Error('Setting up fake worker failed')));
    const load = createPdfRendererLoader({
      library: async () => library as never,
      workerUrl: async () => './assets/pdf.worker.mjs',
    });
    (await load()).warm();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(library.PDFWorker.started).toBe(1);
  });

  it('fetches the chunk again after a failed load', async () => {
    const library = fakeLibrary();
    const modules = {
      library: vi
        .fn()
        .mockRejectedValueOnce(new TypeError('Importing a module script failed.'))
        .mockResolvedValue(library),
      workerUrl: vi.fn(async () => './assets/pdf.worker.mjs'),
    };
    const load = createPdfRendererLoader(modules);
    await expect(load()).rejects.toThrow('Importing a module script failed.');
    await expect(load()).resolves.toHaveProperty('open');
    expect(modules.library).toHaveBeenCalledTimes(2);
  });
});
