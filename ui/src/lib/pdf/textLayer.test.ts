import { render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import PdfPageCanvas from './PdfPageCanvas.svelte';
import { drawPageText, type DrawPageText, type PDFPageProxy } from './pdfjs';
import { openWarmUpDocument } from '../../test/legacyPdfjs';

// The page's words over its drawing, laid out by the renderer's own text layer (its legacy build,
// which runs here) from a document made as the service makes its reports.

async function openReport() {
  const { pdfjs, task } = await openWarmUpDocument();
  const page = await (await task.promise).getPage(1);
  // The drawing itself is not what is tested here: it succeeds at once.
  const drawn = Object.assign(page, {
    render: vi.fn(() => ({ promise: Promise.resolve(), cancel: vi.fn() })),
  });
  const drawText: DrawPageText = (p, container, viewport) => drawPageText(pdfjs, p, container, viewport);
  return { page: drawn as unknown as PDFPageProxy, drawText, destroy: () => task.destroy() };
}

// jsdom has no canvas: a 2D context that measures text as 6 pixels a character.
function measuringContext() {
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
    return { canvas: this, font: '', measureText: (text: string) => ({ width: text.length * 6 }) } as never;
  });
}

function textLayerOf(pageNumber: number): HTMLElement | null {
  return screen
    .getByRole('img', { name: `Página ${pageNumber} do PDF` })
    .parentElement!.querySelector('.text-layer');
}

afterEach(() => vi.restoreAllMocks());

describe("a drawn page's text layer", () => {
  it("holds the report's words, each placed on the page, readable and not hidden", async () => {
    measuringContext();
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(800);
    const report = await openReport();
    try {
      render(PdfPageCanvas, { page: report.page, number: 1, drawText: report.drawText });
      await vi.waitFor(() => expect(screen.getByText('Conclusao')).toBeInTheDocument(), { timeout: 10_000 });
      const layer = textLayerOf(1)!;
      const runs = [...layer.querySelectorAll('span')].filter((span) => span.textContent !== '');
      expect(runs.map((span) => span.textContent)).toEqual([
        'Laudo de ultrassonografia',
        'Paciente',
        'Conclusao',
      ]);
      // Placed where the page has them (56 pt from the left of a 595 pt page), in page order.
      for (const span of runs) expect(span.style.left).toBe(`${((100 * 56) / 595).toFixed(2)}%`);
      const tops = runs.map((span) => parseFloat(span.style.top));
      expect(tops).toEqual([...tops].sort((a, b) => a - b));
      // Sized in CSS pixels for the box the page is shown in.
      expect(layer.style.getPropertyValue('--total-scale-factor')).toBe(String(800 / 595));
      expect(layer.closest('[aria-hidden="true"]')).toBeNull();
      expect(screen.getByText('Paciente')).toBeVisible();
    } finally {
      await report.destroy();
    }
  });

  it('comes after the drawing, never for a page that was not drawn, and a page without it is only a picture', async () => {
    measuringContext();
    const drawText = vi.fn<DrawPageText>(() => ({ promise: Promise.resolve(), cancel: vi.fn() }));
    let finishDrawing: () => void = () => {};
    const page = {
      getViewport: ({ scale }: { scale: number }) => ({ width: 595 * scale, height: 842 * scale }),
      render: () => ({ promise: new Promise<void>((resolve) => (finishDrawing = resolve)), cancel: vi.fn() }),
    } as unknown as PDFPageProxy;
    render(PdfPageCanvas, { page, number: 1, drawText });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(drawText).not.toHaveBeenCalled();
    finishDrawing();
    await vi.waitFor(() => expect(drawText).toHaveBeenCalledOnce());
    expect(drawText.mock.calls[0]![1]).toBe(textLayerOf(1));

    const failed = {
      ...page,
      render: () => ({ promise: Promise.reject(new Error('bad page')), cancel: vi.fn() }),
    } as unknown as PDFPageProxy;
    render(PdfPageCanvas, { page: failed, number: 2, drawText });
    render(PdfPageCanvas, { page, number: 3 });
    // Past the frame in which the words of a drawn page would be laid.
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
    expect(drawText).toHaveBeenCalledOnce();
    expect(textLayerOf(3)).toBeNull();
  });

  it('stops laying out words when the page goes, and a layer that fails stays quiet', async () => {
    measuringContext();
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    const cancel = vi.fn();
    const page = {
      getViewport: ({ scale }: { scale: number }) => ({ width: 595 * scale, height: 842 * scale }),
      render: () => ({ promise: Promise.resolve(), cancel: vi.fn() }),
    } as unknown as PDFPageProxy;
    const drawText = vi.fn<DrawPageText>(() => ({ promise: Promise.reject(new Error('no text')), cancel }));
    const { unmount } = render(PdfPageCanvas, { page, number: 1, drawText });
    await vi.waitFor(() => expect(drawText).toHaveBeenCalledOnce());
    unmount();
    expect(cancel).toHaveBeenCalledOnce();
    await new Promise((resolve) => setTimeout(resolve, 0));
    process.off('unhandledRejection', unhandled);
    expect(unhandled).not.toHaveBeenCalled();
  });
});
