import { describe, expect, it } from 'vitest';
import { usePages } from './support/harness';
import { reportPdf } from './support/pdfFixture';
import { compiledSchemaReply, sampleProfile, sessionView, trainingState } from './support/records';

// A long copy from the history in chromium, read by pdf.js itself: every page's box is laid out
// at once, only the pages near the view have a drawn canvas, a page gives its canvas back as it
// leaves, and the keyboard still pages through it all.

const pages = usePages('pdf-viewer');

const PAGE_COUNT = 60;
const REPORT_ID = '9b2f6c1e-1a2b-4c3d-8e4f-a1b2c3d4e5f6';
const PDF_HOST = 'http://quillora-pdf.localhost';
const copy = {
  handle: '0f8fad5b-d9cb-469f-a165-70867728950f',
  url: `${PDF_HOST}/0f8fad5b-d9cb-469f-a165-70867728950f`,
  reportId: REPORT_ID,
  fileName: `laudo-${REPORT_ID}.pdf`,
  chargedCents: null,
  balanceCents: null,
};
const historyEntry = {
  id: REPORT_ID,
  report_kind: 'obstetrico2_tri',
  ga_display: '28s 2d',
  charged_cents: 1490,
  month_sequence: 1,
  created_at: '2026-03-02T13:30:00Z',
  supersedes: null,
  rectification: null,
  ruleset_version: '2026.1',
};

// The pages with a drawn canvas (width > 0), by number, and every page's box.
const drawnPages = () => {
  const area = document.querySelector('section[aria-label="Visualização interna do PDF"]')!;
  const drawn = [...area.querySelectorAll('canvas')]
    .filter((canvas) => canvas.width > 0)
    .map((canvas) => Number(canvas.closest('[data-page]')!.getAttribute('data-page')));
  return { drawn, boxes: area.querySelectorAll('[data-page]').length, top: area.scrollTop };
};

describe('a long copy in the viewer', () => {
  it('draws only the pages near the view, gives each back as it leaves, and pages by keyboard to the end', async () => {
    const profile = sampleProfile();
    const app = await pages.open(
      {
        bootstrap_session: { ok: { status: 'authenticated', session: sessionView() } },
        get_me: { ok: { ...profile, clinics: [profile.clinic] } },
        get_report_schema: { ok: compiledSchemaReply() },
        get_training: { ok: trainingState('obstetrico2_tri') },
        get_report_history: { ok: { reports: [historyEntry] } },
        open_report_pdf: { ok: copy },
        discard_report_pdf: { ok: null },
        logout: { ok: null },
      },
      { viewport: { width: 1280, height: 900 } },
    );
    const { page } = app;
    await page
      .context()
      .route(`${PDF_HOST}/**`, (route) =>
        route.fulfill({ status: 200, contentType: 'application/pdf', body: reportPdf(PAGE_COUNT) }),
      );
    await page.getByRole('button', { name: 'Autorizar envio à IA e continuar' }).click();
    await page
      .getByRole('complementary', { name: 'Menu do Quillora' })
      .getByRole('button', { name: 'Histórico' })
      .click();
    await page.getByRole('region', { name: 'Laudos emitidos' }).getByRole('button').first().click();
    const area = page.getByRole('region', { name: 'Visualização interna do PDF' });
    await expect.poll(() => area.getAttribute('aria-busy')).toBe('false');

    // Every page's box at once, the scroll height true; only the first pages drawn.
    const opened = await page.evaluate(drawnPages);
    expect(opened.boxes).toBe(PAGE_COUNT);
    expect(opened.drawn).toContain(1);
    expect(opened.drawn.every((number) => number <= 3)).toBe(true);
    const heights = await area.evaluate((section) => ({
      content: section.scrollHeight,
      page: section.querySelector('[data-page]')!.getBoundingClientRect().height,
    }));
    expect(heights.content).toBeGreaterThan(heights.page * (PAGE_COUNT - 1));
    // The first page's words are in its text layer.
    await expect.poll(() => area.getByText('Pagina 1, linha 1: medida 0 mm').count()).toBe(1);

    // The keyboard pages on: Page Down moves, End reaches the last page, which is drawn, its
    // words laid over it, while the first page's canvas has given its pixels back.
    await area.focus();
    await page.keyboard.press('PageDown');
    await expect.poll(async () => (await page.evaluate(drawnPages)).top).toBeGreaterThan(0);
    await page.keyboard.press('End');
    await expect
      .poll(async () => (await page.evaluate(drawnPages)).drawn)
      .toEqual(expect.arrayContaining([PAGE_COUNT]));
    const atEnd = await page.evaluate(drawnPages);
    expect(atEnd.drawn).not.toContain(1);
    expect(atEnd.drawn.every((number) => number >= PAGE_COUNT - 3)).toBe(true);
    await expect.poll(() => area.getByText(`Pagina ${PAGE_COUNT}, linha 40: medida 117 mm`).count()).toBe(1);
    expect(await page.locator('canvas').count()).toBeLessThanOrEqual(4);

    await page.locator('#screen-actions').getByRole('button', { name: 'Concluir' }).click();
    await page.getByRole('region', { name: 'Laudos emitidos' }).waitFor();
    expect(await app.calls('discard_report_pdf')).not.toHaveLength(0);
    expect(app.problems).toEqual([]);
  });
});
