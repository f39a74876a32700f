import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { buildFormPage, FORM_PAGE_DIST } from './support/formPage';
import { percentile, round } from './support/figures';
import { usePages } from './support/harness';
import { serveStatic, type StaticServer } from './support/server';
import { launchWebKit, type WebKitDriver } from './support/webdriver';

// The clinical form of the report kind with the most fields (morfologico2_tri,
// 84) in chromium: typing into each kind of input, and how long mounting and
// editing take.

const pages = usePages('form', FORM_PAGE_DIST);
const BENCH_FILE = fileURLToPath(new URL('../test-results/form-benchmark.json', import.meta.url));

beforeAll(async () => {
  await buildFormPage();
}, 120_000);

interface FormPageApi {
  values(): Record<string, unknown>;
  localErrors(): Record<string, string>;
  fieldCount(): number;
  benchMount(runs: number): Promise<Array<Timing>>;
  benchEdit(key: string, texts: string[], runs: number): Promise<Array<Timing>>;
}

declare global {
  interface Window {
    __formPage?: FormPageApi;
  }
}

const values = (page: Page) => page.evaluate(() => window.__formPage?.values() ?? {});
const localErrors = (page: Page) => page.evaluate(() => window.__formPage?.localErrors() ?? {});

async function openForm(query: string) {
  const app = await pages.open({}, { query, viewport: { width: 1280, height: 900 } });
  await app.page.getByRole('heading', { level: 1 }).waitFor();
  return app;
}

/** The form page in one engine, driven by real key events. */
interface FormEngine {
  evaluate<A, R>(fn: (arg: A) => R, arg: A): Promise<Awaited<R>>;
  /** Presses keys in order: each item is a key or a chord of keys held together. */
  keys(...chords: Array<'Backspace' | 'SelectAll' | string>): Promise<void>;
}

let webkit: WebKitDriver | undefined;
let webkitServer: StaticServer | undefined;

afterEach(async () => {
  await webkit?.endSessions();
});

afterAll(async () => {
  await webkit?.close();
  await webkitServer?.close();
});

async function openInChromium(query: string): Promise<FormEngine> {
  const { page } = await openForm(query);
  const named: Record<string, string> = { Backspace: 'Backspace', SelectAll: 'Control+A' };
  return {
    evaluate: (fn, arg) => page.evaluate(fn as never, arg) as never,
    async keys(...chords) {
      for (const chord of chords) {
        if (chord in named) await page.keyboard.press(named[chord]!);
        else await page.keyboard.type(chord);
      }
    },
  };
}

async function openInWebKit(query: string): Promise<FormEngine> {
  webkitServer ??= await serveStatic(FORM_PAGE_DIST);
  webkit ??= await launchWebKit();
  const session = await webkit.newSession();
  await session.command('POST', '/url', { url: webkitServer.url + query });
  await expect
    .poll(() => session.evaluate(() => document.querySelector('h1') !== null, null), { timeout: 20_000 })
    .toBe(true);
  const named: Record<string, string[][]> = { Backspace: [['\uE003']], SelectAll: [['\uE009', 'a']] };
  return {
    evaluate: (fn, arg) => session.evaluate(fn, arg),
    keys: (...chords) =>
      session.keys(chords.flatMap((chord) => named[chord] ?? [...chord].map((char) => [char]))),
  };
}

describe.each([
  ['chromium', openInChromium],
  ['WebKitGTK', openInWebKit],
])('a field emptied in %s', (_, open) => {
  const focusedId = (engine: FormEngine) => engine.evaluate(() => document.activeElement?.id ?? null, null);
  const valueOf = (engine: FormEngine, key: string) =>
    engine.evaluate((name) => window.__formPage?.values()[name] ?? null, key);
  const focus = (engine: FormEngine, key: string) =>
    engine.evaluate((id) => (document.getElementById(id) as HTMLInputElement).focus(), key);

  it('stays on the form, focused, and takes the next keystrokes', async () => {
    // Both fields are on the form only because the full form gives them a value.
    const engine = await open('?kind=morfologico2_tri&values=full');
    await focus(engine, 'lmp_iso_extracted');
    await engine.keys('SelectAll', 'Backspace');
    expect(await valueOf(engine, 'lmp_iso_extracted')).toBeNull();
    expect(await focusedId(engine)).toBe('lmp_iso_extracted');

    await focus(engine, 'umero_mm');
    await engine.keys('SelectAll', 'Backspace');
    expect(await valueOf(engine, 'umero_mm')).toBeNull();
    expect(await focusedId(engine)).toBe('umero_mm');
    await engine.keys('31,5');
    expect(await valueOf(engine, 'umero_mm')).toBe(31.5);
  });
});

describe('the clinical form in chromium', () => {
  it('takes a decimal, an integer, a date and a select as a physician types them', async () => {
    const app = await openForm('?kind=morfologico2_tri');
    const { page } = app;
    await expect.poll(() => page.getByRole('region', { name: 'Biometria fetal' }).isVisible()).toBe(true);
    await app.shot('morfologico2-top');

    // decimal: the value follows only a complete number; leaving keeps a refused text with its error
    const bpd = page.getByLabel('Diâmetro biparietal · mm');
    await bpd.click();
    await bpd.pressSequentially('45,2');
    expect((await values(page)).bpd).toBe(45.2);
    await bpd.press('Backspace');
    await bpd.press('Backspace');
    expect(await bpd.inputValue()).toBe('45');
    expect((await values(page)).bpd).toBe(45);
    await bpd.pressSequentially(',');
    expect(await localErrors(page)).toEqual({ bpd: 'Complete o valor numérico.' });
    await expect.poll(() => page.locator('#bpd-errors').textContent()).toBe('Complete o valor numérico.');
    await app.shot('decimal-incomplete');
    await page.keyboard.press('Tab');
    expect(await bpd.inputValue()).toBe('45,');
    expect(await localErrors(page)).toEqual({ bpd: 'Complete o valor numérico.' });
    expect((await values(page)).bpd).toBe(45);
    await bpd.click();
    await bpd.press('End');
    await bpd.press('Backspace');
    await page.keyboard.press('Tab');
    expect(await bpd.inputValue()).toBe('45,00');
    expect(await localErrors(page)).toEqual({});

    // a decimal typed in centimetres and stored in millimetres
    const mbv = page.locator('#mbv_mm');
    await mbv.click();
    await mbv.pressSequentially('5,25');
    expect((await values(page)).mbv_mm).toBe(52.5);

    // integer, with its bounds
    const weeks = page.getByRole('group', { name: 'Idade gestacional (IG)' }).getByLabel('Semanas');
    await weeks.click();
    await weeks.pressSequentially('46');
    await expect
      .poll(() => page.locator('#ga_weeks_extracted-errors').textContent())
      .toBe('Informe um valor entre 4 e 45.');
    await weeks.press('Backspace');
    await weeks.press('Backspace');
    await weeks.pressSequentially('22');
    expect((await values(page)).ga_weeks_extracted).toBe(22);
    const fetuses = page.locator('#numero_fetos');
    await fetuses.click();
    await fetuses.pressSequentially('1');
    expect((await values(page)).numero_fetos).toBe(1);

    // date, typed as dd/mm/aaaa whatever the browser's language, never later than today in São Paulo
    const examDate = page.getByLabel('Data do exame');
    await examDate.fill('');
    await examDate.pressSequentially('02032026');
    await expect.poll(() => examDate.inputValue()).toBe('02/03/2026');
    expect((await values(page)).exam_date_iso_extracted).toBe('2026-03-02');
    await examDate.fill('2099-01-01');
    await expect.poll(() => examDate.inputValue()).toBe('01/01/2099');
    await expect
      .poll(() => page.locator('#exam_date_iso_extracted-errors').textContent())
      .toBe('Informe uma data até hoje.');
    await examDate.fill('2026-03-02');
    await expect.poll(() => examDate.inputValue()).toBe('02/03/2026');

    // select: a preset field offers no empty choice, and "Alterada" brings its description field
    const placenta = page.getByLabel('Aspecto da placenta');
    expect(await placenta.locator('option').allTextContents()).not.toContain('— escolher —');
    await placenta.selectOption('altered');
    expect((await values(page)).placenta_status).toBe('altered');
    await page.locator('#placenta').waitFor();
    await page.locator('#placenta').scrollIntoViewIfNeeded();
    await app.shot('select-altered');
    expect(app.problems).toEqual([]);
  });

  it('opens the add-information dialog on its search and adds a field, focused', async () => {
    const app = await openForm('?kind=morfologico2_tri');
    const { page } = app;
    await page.getByRole('button', { name: 'Informação' }).click();
    const dialog = page.getByRole('dialog', { name: 'Adicionar informação' });
    await expect.poll(() => page.evaluate(() => document.activeElement?.id)).toBe('add-information-search');
    await page.keyboard.type('prega');
    await app.shot('add-information');
    await dialog.getByRole('button', { name: /Prega nucal/ }).click();
    await expect.poll(() => page.evaluate(() => document.activeElement?.id)).toBe('prega_nucal_mm');
    expect(await page.getByRole('button', { name: /^Remover Prega nucal/ }).isVisible()).toBe(true);
    expect(app.problems).toEqual([]);
  });

  it('shows every field with its results on a full form', async () => {
    const app = await openForm('?kind=morfologico2_tri&values=full');
    const { page } = app;
    await page.getByRole('region', { name: 'Conclusão prévia' }).scrollIntoViewIfNeeded();
    await app.shot('full-summary');
    await page.getByRole('region', { name: 'Biometria fetal' }).scrollIntoViewIfNeeded();
    await app.shot('full-biometry');
    expect(
      await page.getByRole('group', { name: 'Resultados de Diâmetro biparietal' }).textContent(),
    ).toContain('p42');
    expect(app.problems).toEqual([]);
  });

  it('measures mounting the largest form and an edit that changes the fields shown', async () => {
    const full = await openForm('?kind=morfologico2_tri&values=full');
    const mount = await full.page.evaluate(() => window.__formPage!.benchMount(40));
    // The fetal echo has the decimal that changes the form: a heart rate out of range brings the
    // rhythm fields, one in range takes them away again; every run alternates.
    const echo = await openForm('?kind=ecocardiograma_fetal');
    await echo.page.locator('#bcf').click();
    const edit = await echo.page.evaluate(() => window.__formPage!.benchEdit('bcf', ['220', '140'], 40));
    const fieldsAt = (text: string) =>
      echo.page.evaluate(async (bcf) => {
        await window.__formPage!.benchEdit('bcf', [bcf], 1);
        // The fields a value brings or takes away show in the frame after its own.
        await new Promise((shown) => requestAnimationFrame(() => setTimeout(shown)));
        return window.__formPage!.fieldCount();
      }, text);
    expect(await fieldsAt('220')).toBeGreaterThan(await fieldsAt('140'));
    // The same in the largest form, where a decimal changes no visibility.
    const decimalEdit = await full.page.evaluate(() =>
      window.__formPage!.benchEdit('bpd', ['45,2', '46,3'], 40),
    );

    const summary = {
      mountLargestForm: figures(mount.slice(5)),
      editChangingVisibleSet: figures(edit.slice(5)),
      editDecimalInLargestForm: figures(decimalEdit.slice(5)),
    };
    writeFileSync(BENCH_FILE, `${JSON.stringify(summary, null, 2)}\n`);
    console.info('clinical form benchmark (ms)', JSON.stringify(summary));
    expect(full.problems).toEqual([]);
    expect(echo.problems).toEqual([]);
  }, 120_000);
});

interface Timing {
  script: number;
  sync: number;
  paint: number;
}

/** Median and p95 of the script, of script with style and layout, and of the time to the next paint. */
function figures(timings: Array<Timing>) {
  const of = (pick: (timing: Timing) => number) => {
    const sorted = timings.map(pick).sort((a, b) => a - b);
    return { median: round(percentile(sorted, 0.5)), p95: round(percentile(sorted, 0.95)) };
  };
  return {
    runs: timings.length,
    script: of((timing) => timing.script),
    scriptStyleLayout: of((timing) => timing.sync),
    toNextPaint: of((timing) => timing.paint),
  };
}
