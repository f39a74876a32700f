import { cleanup, fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, settle } from '../../test/deferred';
import type { IssuedReport } from '$lib/host/records/reports';
import { installFakeIntersectionObserver, type FakeIntersections } from '../../test/fakeIntersectionObserver';
import { fakeRenderer } from '../../test/fakePdfRenderer';
import { loadPdfRenderer } from './pdfjs';
import PdfViewer, { LOAD_FAILURE, SAVED_NOTICE, type PdfViewerServices } from './PdfViewer.svelte';

vi.mock('./pdfjs', () => ({ loadPdfRenderer: vi.fn() }));

const PDF: IssuedReport = {
  handle: '0b7f3c1e-9a51-4d2e-8f6a-3c2d1e0f9a8b',
  url: 'quillora-pdf://localhost/0b7f3c1e-9a51-4d2e-8f6a-3c2d1e0f9a8b',
  reportId: '5f0c6b8e-4c1a-4c39-9d6e-2b7f1a9e0c11',
  fileName: 'laudo-5f0c6b8e-4c1a-4c39-9d6e-2b7f1a9e0c11.pdf',
  chargedCents: 1500,
  balanceCents: 8500,
};

let renderer: ReturnType<typeof fakeRenderer>;

function services(overrides: Partial<PdfViewerServices> = {}) {
  return { discard: vi.fn(async () => null), save: vi.fn(async () => true as unknown), ...overrides };
}

function saveButton(): HTMLButtonElement {
  return screen.getByRole('button', { name: /Salvar para compartilhar|Salvando…/ });
}

function pageArea(): HTMLElement {
  return screen.getByRole('region', { name: 'Visualização interna do PDF' });
}

/** Each page's box, laid out at its size whether drawn or not. */
function pageBoxes(): HTMLElement[] {
  return [...pageArea().querySelectorAll<HTMLElement>('[data-page] > div')];
}

async function showOnePage(): Promise<void> {
  await settle();
  renderer.documents[0]!.resolveOpen(1);
  await settle();
  renderer.documents[0]!.resolvePage(1);
  await settle();
}

beforeEach(() => {
  renderer = fakeRenderer();
  vi.mocked(loadPdfRenderer).mockResolvedValue(renderer);
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
});

afterEach(() => vi.restoreAllMocks());

describe('PdfViewer', () => {
  it('opens the PDF from its private URL and lays out every page at the first page’s size', async () => {
    render(PdfViewer, { pdf: PDF, services: services() });
    expect(screen.getByText('PDF emitido')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Conferir documento' })).toBeInTheDocument();
    expect(screen.getByText(PDF.fileName)).toBeInTheDocument();
    expect(pageArea()).toHaveAttribute('aria-busy', 'true');
    expect(within(pageArea()).getByText('Abrindo o PDF emitido…')).toBeInTheDocument();
    expect(saveButton()).toBeDisabled();

    await settle();
    expect(renderer.documents.map((document) => document.url)).toEqual([PDF.url]);
    const document = renderer.documents[0]!;
    document.resolveOpen(3);
    await settle();
    document.resolvePage(3);
    await settle();
    expect(pageBoxes()).toHaveLength(0); // nothing before the first page gives the size
    document.resolvePage(1, { width: 600, height: 900 });
    document.resolvePage(2);
    await settle();

    // Each page read corrects its box to its own size.
    expect(pageBoxes().map((box) => box.style.aspectRatio)).toEqual(['600 / 900', '595 / 842', '595 / 842']);
    expect(screen.getAllByRole('img').map((canvas) => canvas.getAttribute('aria-label'))).toEqual([
      'Página 1 do PDF',
      'Página 2 do PDF',
      'Página 3 do PDF',
    ]);
    expect(pageArea()).toHaveAttribute('aria-busy', 'false');
    expect(saveButton()).toBeEnabled();
  });

  it.each([
    ['is drawn', (drawing: ReturnType<typeof deferred<void>>) => drawing.resolve()],
    [
      'cannot be drawn',
      (drawing: ReturnType<typeof deferred<void>>) => drawing.reject(new Error('bad page')),
    ],
  ] as const)(
    'keeps the pages unpainted behind its "Abrindo" until the first page %s',
    async (_how, finish) => {
      vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({} as CanvasRenderingContext2D);
      render(PdfViewer, { pdf: PDF, services: services() });
      await settle();
      const document = renderer.documents[0]!;
      document.resolveOpen(2);
      await settle();
      const first = document.resolvePage(1);
      const second = document.resolvePage(2);
      const drawing = [deferred<void>(), deferred<void>()];
      first.render.mockReturnValue({ promise: drawing[0]!.promise, cancel: vi.fn() });
      second.render.mockReturnValue({ promise: drawing[1]!.promise, cancel: vi.fn() });
      await settle();

      // Laid out at their size (so they are drawn at the width they will show) but not painted.
      const pagesShown = () => !screen.getAllByRole('img', { hidden: true })[0]!.closest('.invisible');
      expect(first.render).toHaveBeenCalledOnce();
      expect(pagesShown()).toBe(false);
      expect(pageArea()).toHaveAttribute('aria-busy', 'true');
      expect(within(pageArea()).getByText('Abrindo o PDF emitido…')).toBeInTheDocument();
      expect(saveButton()).toBeEnabled();

      drawing[1]!.resolve();
      await settle();
      expect(pagesShown()).toBe(false);
      // A drawn page's words lie over it in its text layer, readable and selectable.
      await vi.waitFor(() => expect(within(pageArea()).getByText('Texto da página 2')).toBeInTheDocument());

      finish(drawing[0]!);
      await settle();
      expect(pagesShown()).toBe(true);
      expect(pageArea()).toHaveAttribute('aria-busy', 'false');
      expect(within(pageArea()).queryByText('Abrindo o PDF emitido…')).toBeNull();
      await vi.waitFor(() => expect(renderer.drawText).toHaveBeenCalledTimes(_how === 'is drawn' ? 2 : 1));
      expect(within(pageArea()).queryByText('Texto da página 1') !== null).toBe(_how === 'is drawn');
    },
  );

  it.each([
    [
      'the renderer does not load',
      'emission',
      () => vi.mocked(loadPdfRenderer).mockRejectedValue(new TypeError('x')),
    ],
    ['the document does not open', 'copy', () => {}],
    ['its first page cannot be fetched', 'emission', () => {}],
  ] as const)(
    'when %s it shows the text of its origin (%s), keeps saving off and still finishes',
    async (what, origin, arrange) => {
      arrange();
      const injected = services();
      const onfinish = vi.fn();
      render(PdfViewer, { pdf: PDF, origin, services: injected, onfinish });
      await settle();
      if (what === 'the document does not open')
        renderer.documents[0]!.opened.reject(new Error('Unexpected server response (404)'));
      if (what === 'its first page cannot be fetched') {
        renderer.documents[0]!.resolveOpen(2);
        await settle();
        renderer.documents[0]!.pages[0]!.reject(new Error('Invalid page request.'));
      }
      await settle();

      expect(screen.getByRole('alert')).toHaveTextContent(LOAD_FAILURE[origin]);
      expect(screen.queryByRole('img')).toBeNull();
      expect(saveButton()).toBeDisabled();
      await fireEvent.click(saveButton());
      expect(injected.save).not.toHaveBeenCalled();

      await fireEvent.click(screen.getByRole('button', { name: 'Concluir' }));
      await settle();
      expect(injected.discard).toHaveBeenCalledWith(PDF.handle);
      expect(onfinish).toHaveBeenCalledOnce();
    },
  );

  it('says a copy was saved until the next save starts; a cancelled dialog leaves nothing; a failure shows the host’s text', async () => {
    const answers = [deferred<unknown>(), deferred<unknown>(), deferred<unknown>()];
    let call = 0;
    const injected = services({ save: vi.fn(() => answers[call++]!.promise) });
    render(PdfViewer, { pdf: PDF, services: injected });
    await showOnePage();

    await fireEvent.click(saveButton());
    expect(injected.save).toHaveBeenCalledWith(PDF.handle);
    expect(saveButton()).toHaveTextContent('Salvando…');
    expect(saveButton()).toBeDisabled();
    answers[0]!.resolve(true);
    await settle();
    expect(screen.getByRole('status')).toHaveTextContent(SAVED_NOTICE);
    expect(saveButton()).toHaveTextContent('Salvar para compartilhar');

    // The next save clears it at once; the physician cancels that dialog.
    await fireEvent.click(saveButton());
    expect(screen.queryByText(SAVED_NOTICE)).toBeNull();
    answers[1]!.resolve(false);
    await settle();
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();

    await fireEvent.click(saveButton());
    answers[2]!.reject({ code: 'save_failed', message: 'Não foi possível salvar a cópia do laudo.' });
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Não foi possível salvar a cópia do laudo.');
    expect(saveButton()).toBeEnabled();
  });

  it('discards the handle on "Concluir", waiting for it before finishing, and ignores its failure', async () => {
    const discarded = deferred<unknown>();
    const injected = services({ discard: vi.fn(() => discarded.promise) });
    const onfinish = vi.fn();
    render(PdfViewer, { pdf: PDF, services: injected, onfinish });
    await showOnePage();

    await fireEvent.click(screen.getByRole('button', { name: 'Concluir' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Concluir' }));
    expect(injected.discard).toHaveBeenCalledOnce();
    expect(injected.discard).toHaveBeenCalledWith(PDF.handle);
    await settle();
    expect(onfinish).not.toHaveBeenCalled();
    discarded.reject({ code: 'internal_error', message: 'x' });
    await settle();
    expect(onfinish).toHaveBeenCalledOnce();
  });

  it('goes nowhere when "Concluir" finishes its discard after the viewer has gone', async () => {
    const discarded = deferred<unknown>();
    const onfinish = vi.fn();
    const { unmount } = render(PdfViewer, {
      pdf: PDF,
      services: services({ discard: vi.fn(() => discarded.promise) }),
      onfinish,
    });
    await showOnePage();
    await fireEvent.click(screen.getByRole('button', { name: 'Concluir' }));
    unmount();
    discarded.resolve(null);
    await settle();
    expect(onfinish).not.toHaveBeenCalled();
  });

  it.each([
    ['after showing the pages', true],
    ['while the document still loads', false],
  ])('going away %s stops the loading task and discards the handle once more', async (_when, loaded) => {
    const injected = services({ discard: vi.fn(async () => Promise.reject(new Error('gone'))) });
    const { unmount } = render(PdfViewer, { pdf: PDF, services: injected });
    if (loaded) await showOnePage();
    else await settle();
    unmount();
    expect(renderer.documents[0]!.destroy).toHaveBeenCalledOnce();
    expect(injected.discard).toHaveBeenCalledOnce();
    expect(injected.discard).toHaveBeenCalledWith(PDF.handle);
    // A late opening changes nothing of a viewer that has gone.
    renderer.documents[0]!.opened.reject(new Error('Worker was destroyed'));
    await settle();
  });

  it('shows its action bar only while active', async () => {
    const { rerender } = render(PdfViewer, { pdf: PDF, active: false, services: services() });
    await showOnePage();
    expect(screen.queryByRole('button', { name: 'Concluir' })).toBeNull();
    await rerender({ pdf: PDF, active: true, services: services() });
    expect(screen.getByRole('button', { name: 'Concluir' })).toBeInTheDocument();
  });
});

describe('PdfViewer with a long copy', () => {
  let intersections: FakeIntersections;
  const drawnPages = () => screen.queryAllByRole('img').map((canvas) => canvas.getAttribute('aria-label'));
  const pagesAsked = () =>
    new Set(renderer.documents[0]!.getPage.mock.calls.map(([number]) => number as number));

  async function openLongCopy(injected = services(), onfinish?: () => void) {
    render(PdfViewer, { pdf: PDF, services: injected, onfinish });
    await settle();
    const document = renderer.documents[0]!;
    document.resolveOpen(300);
    await settle();
    const first = document.resolvePage(1);
    await settle();
    return { document, first };
  }

  beforeEach(() => {
    intersections = installFakeIntersectionObserver();
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({} as CanvasRenderingContext2D);
  });

  afterEach(() => vi.unstubAllGlobals());

  it('lays out all 300 pages at once but reads and draws only those near the view, each given back as it leaves', async () => {
    const { document, first } = await openLongCopy();

    // The scroll height is true from the start: every box at the first page's size.
    expect(pageBoxes()).toHaveLength(300);
    expect(new Set(pageBoxes().map((box) => box.style.aspectRatio))).toEqual(new Set(['595 / 842']));
    expect(intersections.options).toEqual([{ root: pageArea(), rootMargin: '100% 0px' }]);
    expect(intersections.watched()).toHaveLength(300);
    expect(drawnPages()).toEqual(['Página 1 do PDF']);
    expect(pagesAsked()).toEqual(new Set([1]));

    // Scrolled down: pages 2 and 3 come near and are read and drawn; the third is of another size.
    const boxes = pageBoxes();
    intersections.set([boxes[1]!, boxes[2]!], true);
    await settle();
    document.resolvePage(2);
    const third = document.resolvePage(3, { width: 842, height: 595 });
    await settle();
    expect(drawnPages()).toEqual(['Página 1 do PDF', 'Página 2 do PDF', 'Página 3 do PDF']);
    expect(boxes[2]!.style.aspectRatio).toBe('842 / 595');
    expect(boxes[3]!.style.aspectRatio).toBe('595 / 842');

    // Page 1 leaves: its drawing is stopped, its pixels and the renderer's objects for it go.
    const firstCanvas = screen.getByRole('img', { name: 'Página 1 do PDF' }) as HTMLCanvasElement;
    const firstDrawing = first.render.mock.results[0]!.value as { cancel: ReturnType<typeof vi.fn> };
    intersections.set([boxes[0]!], false);
    await settle();
    expect(drawnPages()).toEqual(['Página 2 do PDF', 'Página 3 do PDF']);
    expect([firstCanvas.width, firstCanvas.height]).toEqual([0, 0]);
    expect(firstDrawing.cancel).toHaveBeenCalledOnce();
    expect(first.cleanup).toHaveBeenCalledOnce();
    expect(third.cleanup).not.toHaveBeenCalled();
    // Its box keeps its place.
    expect(pageBoxes()).toHaveLength(300);

    // Back near, it is drawn again; the 297 pages never near were never read.
    intersections.set([boxes[0]!], true);
    await settle();
    expect(drawnPages()).toEqual(['Página 1 do PDF', 'Página 2 do PDF', 'Página 3 do PDF']);
    expect(first.render).toHaveBeenCalledTimes(2);
    expect(pagesAsked()).toEqual(new Set([1, 2, 3]));
  });

  it('destroys the document on "Concluir" before the discard answers, watches nothing more, and destroys it once', async () => {
    const discarded = deferred<unknown>();
    const injected = services({ discard: vi.fn(() => discarded.promise) });
    const onfinish = vi.fn();
    const { document } = await openLongCopy(injected, onfinish);

    await fireEvent.click(screen.getByRole('button', { name: 'Concluir' }));
    expect(document.destroy).toHaveBeenCalledOnce();
    expect(intersections.watched()).toHaveLength(0);
    // The page shown stays until the viewer goes.
    expect(drawnPages()).toEqual(['Página 1 do PDF']);
    expect(onfinish).not.toHaveBeenCalled();
    discarded.resolve(null);
    await settle();
    expect(onfinish).toHaveBeenCalledOnce();
    cleanup();
    expect(document.destroy).toHaveBeenCalledOnce();
    expect(injected.discard).toHaveBeenCalledTimes(2);
  });

  it('says the copy could not be opened when a page read later cannot be, keeping the pages drawn', async () => {
    const { document } = await openLongCopy();
    intersections.set([pageBoxes()[1]!], true);
    await settle();
    document.pages[1]!.reject(new Error('Invalid page request.'));
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent(LOAD_FAILURE.emission);
    expect(saveButton()).toBeDisabled();
    expect(drawnPages()).toEqual(['Página 1 do PDF']);
  });
});
