import { writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { KeystrokeWatch } from './review-page/keystrokes';
import { buildReviewPage, REVIEW_PAGE_DIST } from './support/formPage';
import { percentile, round } from './support/figures';
import { watchScreen } from './support/screenWatch';
import { CHROMIUM_ARGS } from './support/harness';
import { descendantResidentBytes } from './support/processMemory';
import { serveStatic, type StaticServer } from './support/server';
import { launchWebKit, type WebKitDriver, type XDisplay } from './support/webdriver';

// Benchmarks, not timed tests: a keystroke to the next painted frame in the
// review screen itself (its session, its flow, the form or the paper, in the
// application's frame), by real key events in chromium and in WebKitGTK (the
// desktop's engine, under Xvfb), beside the same keystroke in an editable
// block with no script; in WebKitGTK also from the key sent to its first
// change on the X server's screen; and the memory 3,000 keystrokes add to a
// 400-line paper. The figures go to test-results/keystroke-benchmark.json
// with the machine's load; nothing here checks them.

const BENCH_FILE = fileURLToPath(new URL('../test-results/keystroke-benchmark.json', import.meta.url));
// BENCH_BRIEF=1 (the test command's run of every benchmark) only checks that they still run.
const BRIEF = process.env.BENCH_BRIEF !== undefined && process.env.BENCH_BRIEF !== '';
const RUNS = BRIEF ? 4 : 60;
const WARM_UP = BRIEF ? 2 : 10;
const MEMORY_KEYSTROKES = BRIEF ? 100 : 3000;
// The screen's watcher ends by itself after this, should the benchmark not end it: a pass of
// keys takes a minute or two at most.
const WATCH_SECONDS = 600;

type Key = 'Backspace' | 'End' | 'TextEnd' | string;

interface Engine {
  evaluate<A, R>(fn: (arg: A) => R, arg: A): Promise<Awaited<R>>;
  press(key: Key): Promise<void>;
  /** Types a run of characters at once, as fast as the engine takes them. */
  typeBurst(text: string): Promise<void>;
  /** The page's memory after a collection where the engine allows one: its JS heap, else the web process. */
  memory(): Promise<{ kind: string; bytes: number | null }>;
  /** The X server the engine draws into, where its frames on screen can be watched. */
  screen: XDisplay | null;
}

declare global {
  interface Window {
    __keystrokes: KeystrokeWatch;
  }
}

let server: StaticServer;
let browser: Browser | undefined;
// WebKitGTK both ways: composited (the engine's own choice in a browser, even on a software
// renderer) and not (the program's choice there).
const DRAWING_MODES = {
  composited: { WEBKIT_FORCE_COMPOSITING_MODE: '1' },
  'not composited': { WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
} as const;
type DrawingMode = keyof typeof DRAWING_MODES;
const webkits = new Map<DrawingMode, WebKitDriver>();
const pages: Page[] = [];
const figures: Record<string, unknown> = {};

beforeAll(async () => {
  await buildReviewPage();
  server = await serveStatic(REVIEW_PAGE_DIST);
}, 120_000);

afterEach(async () => {
  await Promise.all(pages.splice(0).map((page) => page.context().close()));
  await Promise.all([...webkits.values()].map((webkit) => webkit.endSessions()));
});

afterAll(async () => {
  writeFileSync(
    BENCH_FILE,
    `${JSON.stringify({ loadAverage: loadavg().map(round), ...figures }, null, 2)}\n`,
  );
  console.info('keystroke benchmark (ms, bytes)', JSON.stringify(figures));
  for (const [name, figure] of Object.entries(figures)) {
    const line = beside(figure);
    if (line !== null) console.info(`${name}: ${line}`);
  }
  await browser?.close();
  await Promise.all([...webkits.values()].map((webkit) => webkit.close()));
  await server?.close();
});

async function openChromium(query: string): Promise<Engine> {
  browser ??= await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
  });
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, locale: 'pt-BR' });
  const page = await context.newPage();
  pages.push(page);
  await page.goto(server.url + query);
  const cdp = await context.newCDPSession(page);
  const keys: Record<string, string> = { Backspace: 'Backspace', End: 'End', TextEnd: 'Control+End' };
  return {
    evaluate: (fn, arg) => page.evaluate(fn as never, arg) as never,
    press: (key) => page.keyboard.press(keys[key] ?? key),
    typeBurst: (text) => page.keyboard.type(text),
    async memory() {
      await cdp.send('HeapProfiler.collectGarbage');
      const usage = (await cdp.send('Runtime.getHeapUsage')) as { usedSize: number };
      return { kind: 'JS heap after a collection', bytes: usage.usedSize };
    },
    screen: null,
  };
}

async function openWebKit(mode: DrawingMode, query: string): Promise<Engine> {
  // One browser at a time: the other mode's goes before this one starts.
  for (const [other, driver] of webkits) {
    if (other === mode) continue;
    await driver.close();
    webkits.delete(other);
  }
  let webkit = webkits.get(mode);
  if (webkit === undefined) {
    webkit = await launchWebKit(DRAWING_MODES[mode]);
    webkits.set(mode, webkit);
  }
  const session = await webkit.newSession();
  await session.command('POST', '/window/rect', { width: 1280, height: 900 });
  await session.command('POST', '/url', { url: server.url + query });
  const keys: Record<string, string[]> = {
    Backspace: ['\uE003'],
    End: ['\uE010'],
    TextEnd: ['\uE009', '\uE010'],
    Home: ['\uE011'],
    PageUp: ['\uE00E'],
    PageDown: ['\uE00F'],
    Enter: ['\uE007'],
    Escape: ['\uE00C'],
  };
  return {
    evaluate: (fn, arg) => session.evaluate(fn, arg),
    press: (key) => session.keys([keys[key] ?? [key]]),
    typeBurst: (text) => session.keys([...text].map((char) => [char])),
    memory: async () => ({
      kind: 'resident set of the web process',
      bytes: descendantResidentBytes(process.pid, 'WebKitWebProcess'),
    }),
    screen: webkit.x,
  };
}

/** Opens the review page and puts the caret at the end of the element's text. */
async function ready(engine: Engine, selector: string, end: Key): Promise<void> {
  await expect
    .poll(() => engine.evaluate((found) => document.querySelector(found) !== null, selector), {
      timeout: 30_000,
    })
    .toBe(true);
  await engine.evaluate((found) => (document.querySelector(found) as HTMLElement).focus(), selector);
  await engine.press(end);
}

/**
 * Presses the keys in turn and gives each one's time to the next painted
 * frame. Each key waits for the frame of the one before: keys sent faster than
 * the page paints would queue behind earlier frames and time the queue.
 */
async function timeKeys(engine: Engine, keys: Key[], runs: number): Promise<number[]> {
  for (let step = 0; step < WARM_UP + runs; step += 1) {
    if (step === 0 || step === WARM_UP) await engine.evaluate(() => window.__keystrokes.start(), null);
    await engine.press(keys[step % keys.length]!);
    const pressed = step < WARM_UP ? step + 1 : step - WARM_UP + 1;
    await engine.evaluate((count) => window.__keystrokes.settled(count), pressed);
  }
  return engine.evaluate(() => [...window.__keystrokes.samples], null);
}

interface KeyFigures {
  figure: Record<string, unknown>;
  /** How many keys were pressed, both passes. */
  pressed: number;
}

/**
 * The keys' figure: to the next painted frame in the page, and in WebKitGTK also to the screen,
 * in a pass of its own after the first (timeKeysOnScreen), under `onScreen`.
 */
async function keyFigures(engine: Engine, keys: Key[]): Promise<KeyFigures> {
  const figure: Record<string, unknown> = summary(await timeKeys(engine, keys, RUNS));
  if (engine.screen === null) return { figure, pressed: WARM_UP + RUNS };
  const onScreen = await timeKeysOnScreen(engine, engine.screen, keys, RUNS);
  figure.onScreen = onScreen;
  return { figure, pressed: 'unavailable' in onScreen ? WARM_UP + RUNS : 2 * (WARM_UP + RUNS) };
}

let watcherMissing: string | null = null;

/**
 * The same keys again, each from the moment it is sent to the first change on the X server's
 * screen after it that is neither the scroll bar's strip nor the caret's blink (showsAKey in
 * support/onScreen.ts): the web process's paint, its compositing and the UI process's drawing
 * into the window, which the page cannot see. Each key waits for its in-page frame, as in
 * timeKeys, and then for its frames on screen to be over: composited, the screen shows a key
 * only after the page has painted it, often after the next key would have been sent, whose first
 * change would then be its predecessor's. A pass of its own, so that the in-page figure keeps its
 * pace and the watcher's reading of the screen stays out of it; the page's own figure at this
 * pace is given beside it.
 */
async function timeKeysOnScreen(
  engine: Engine,
  screen: XDisplay,
  keys: Key[],
  runs: number,
): Promise<Record<string, unknown>> {
  const watch = await watchScreen(screen, WATCH_SECONDS);
  if (typeof watch === 'string') {
    if (watcherMissing === null) console.warn(`keystroke benchmark: no on-screen figures: ${watch}`);
    watcherMissing = watch;
    return { unavailable: watch };
  }
  const samples: number[] = [];
  let notShown = 0;
  try {
    for (let step = 0; step < WARM_UP + runs; step += 1) {
      if (step === 0 || step === WARM_UP) await engine.evaluate(() => window.__keystrokes.start(), null);
      const sent = process.hrtime.bigint();
      await engine.press(keys[step % keys.length]!);
      const pressed = step < WARM_UP ? step + 1 : step - WARM_UP + 1;
      await engine.evaluate((count) => window.__keystrokes.settled(count), pressed);
      const shown = await watch.shown(sent);
      if (step < WARM_UP) continue;
      if (shown === null) notShown += 1;
      else samples.push(Number(shown - sent) / 1e6);
    }
  } finally {
    await watch.stop();
  }
  const inPage = summary(await engine.evaluate(() => [...window.__keystrokes.samples], null));
  return {
    ...summary(samples),
    notShown,
    inPageAtThisPace: { median: inPage.median, p95: inPage.p95 },
  };
}

const fieldCount = (engine: Engine) =>
  engine.evaluate(() => document.querySelectorAll('#main-content input, #main-content select').length, null);
const paperLength = (engine: Engine) =>
  engine.evaluate(() => document.querySelector('[aria-label="Laudo"]')?.textContent?.length ?? 0, null);

/**
 * Types into the paper until it holds `length` characters, 100 keys a burst. WebKitWebDriver now
 * and then fails a burst ("unknown error", no message) after typing part of it: the paper's
 * length, once it has settled, then tells how many keys are still to type.
 */
async function typeInBursts(engine: Engine, length: number): Promise<void> {
  let reached = await paperLength(engine);
  for (let failures = 0; reached < length;) {
    const burst = Math.min(100, length - reached);
    try {
      await engine.typeBurst('y'.repeat(burst));
      reached += burst;
    } catch (error) {
      failures += 1;
      if (failures > 5) throw error;
      reached = await settledPaperLength(engine);
    }
  }
}

async function settledPaperLength(engine: Engine): Promise<number> {
  let last = -1;
  for (;;) {
    const now = await paperLength(engine);
    if (now === last) return now;
    last = now;
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
}

describe.each([
  ['chromium', openChromium],
  ['WebKitGTK', (query: string) => openWebKit('composited', query)],
  ['WebKitGTK not composited', (query: string) => openWebKit('not composited', query)],
])('a keystroke in the review screen in %s', (engineName, open) => {
  it('in a decimal that changes the fields shown (fetal echo)', async () => {
    // 140 is within 120–180; Backspace makes it 14, which brings the rhythm fields.
    const engine = await open('?kind=ecocardiograma_fetal&bcf=140');
    await ready(engine, '#bcf', 'End');
    const inRange = await fieldCount(engine);
    await engine.press('Backspace');
    await expect.poll(() => fieldCount(engine)).toBeGreaterThan(inRange);
    await engine.press('0');
    await expect.poll(() => fieldCount(engine)).toBe(inRange);
    const decimal = `${engineName}: decimal changing the fields shown`;
    const inPage = summary(await timeKeys(engine, ['Backspace', '0'], RUNS));
    figures[decimal] = inPage;
    // The fields each key brought or took away show in a frame of their own, after the key's.
    await expect.poll(() => engine.evaluate(() => window.__keystrokes.fieldSamples.length, null)).toBe(RUNS);
    figures[`${engineName}: decimal changing the fields shown, to the fields shown`] = summary(
      await engine.evaluate(() => [...window.__keystrokes.fieldSamples], null),
    );
    // The screen tells a key's first change from the scroll bar's and the caret's, not which of
    // the key's later changes shows the fields: the on-screen figure is the key's alone.
    if (engine.screen !== null)
      figures[decimal] = {
        ...inPage,
        onScreen: await timeKeysOnScreen(engine, engine.screen, ['Backspace', '0'], RUNS),
      };
  });

  it('in a decimal of the largest form, with every field filled and results', async () => {
    const engine = await open('?kind=morfologico2_tri&values=full');
    await ready(engine, '#bpd', 'End');
    figures[`${engineName}: decimal in morfologico2_tri, full`] = (
      await keyFigures(engine, ['Backspace', '4'])
    ).figure;
  });

  it('scrolling the largest form a page at a time, down and back up', async () => {
    const engine = await open('?kind=morfologico2_tri&values=full');
    await ready(engine, '#bpd', 'End');
    await ready(engine, '#main-content', 'Home');
    const pages = ['PageDown', 'PageDown', 'PageDown', 'PageUp', 'PageUp', 'PageUp'];
    figures[`${engineName}: a page down or up in morfologico2_tri, full`] = (
      await keyFigures(engine, pages)
    ).figure;
  });

  it('opening and closing a dialog over the largest form, by Enter and Escape', async () => {
    const engine = await open('?kind=morfologico2_tri&values=full');
    await ready(engine, '#bpd', 'End');
    // "Informação" opens its dialog on Enter; Escape closes it and gives the focus back to it.
    const focusTrigger = () =>
      engine.evaluate(() => {
        const trigger = [...document.querySelectorAll('button')].find(
          (b) => b.textContent?.trim() === 'Informação',
        );
        trigger?.focus();
        return trigger !== undefined && document.activeElement === trigger;
      }, null);
    const dialogOpen = () => engine.evaluate(() => document.querySelector('[role="dialog"]') !== null, null);
    const triggerFocused = () =>
      engine.evaluate(() => document.activeElement?.textContent?.trim() === 'Informação', null);
    expect(await focusTrigger()).toBe(true);
    await engine.press('Enter');
    await expect.poll(dialogOpen).toBe(true);
    await engine.press('Escape');
    await expect.poll(dialogOpen).toBe(false);
    await expect.poll(triggerFocused).toBe(true);
    figures[`${engineName}: a dialog opened and closed over morfologico2_tri, full`] = (
      await keyFigures(engine, ['Enter', 'Escape'])
    ).figure;
    expect(await dialogOpen()).toBe(false);
  });

  it("in a bare 400-line editable block: the engine's own cost, for reading the paper's", async () => {
    const engine = await open('?bare=400');
    await ready(engine, '[aria-label="Laudo"]', 'TextEnd');
    figures[`${engineName}: keystroke in a bare 400-line block (the engine's floor)`] = (
      await keyFigures(engine, ['x'])
    ).figure;
  });

  it('in a 400-line paper, and the memory of 3,000 keystrokes there', async () => {
    const engine = await open('?paper=400');
    await ready(engine, '[aria-label="Laudo"]', 'TextEnd');
    const start = await paperLength(engine);
    const timed = await keyFigures(engine, ['x']);
    figures[`${engineName}: keystroke in a 400-line paper`] = timed.figure;
    await expect.poll(() => paperLength(engine)).toBe(start + timed.pressed);

    await engine.evaluate(() => window.__keystrokes.stop(), null);
    const before = await engine.memory();
    const typed = start + timed.pressed + MEMORY_KEYSTROKES;
    await typeInBursts(engine, typed);
    await expect.poll(() => paperLength(engine), { timeout: 300_000 }).toBe(typed);
    const after = await engine.memory();
    figures[`${engineName}: memory of ${MEMORY_KEYSTROKES} keystrokes in a 400-line paper`] = {
      measured: before.kind,
      beforeMiB: mebibytes(before.bytes),
      afterMiB: mebibytes(after.bytes),
      addedMiB: before.bytes === null || after.bytes === null ? null : mebibytes(after.bytes - before.bytes),
    };
  });
});

function summary(samples: number[]) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (fraction: number) => (sorted.length === 0 ? null : round(percentile(sorted, fraction)));
  return {
    runs: samples.length,
    median: at(0.5),
    p95: at(0.95),
    loadAverage: round(loadavg()[0]!),
  };
}

/** The in-page and on-screen figures of a key, side by side, in a line. */
function beside(figure: unknown): string | null {
  type Figures = { median: number | null; p95: number | null };
  const { median, p95, onScreen } = figure as Figures & {
    onScreen?: Figures & { notShown: number; inPageAtThisPace: Figures } & { unavailable?: string };
  };
  if (onScreen === undefined) return null;
  if (onScreen.unavailable !== undefined) return `in the page ${median} / ${p95} ms; on screen not taken`;
  const shown = onScreen.notShown === 0 ? '' : `, ${onScreen.notShown} keys not shown`;
  return (
    `in the page ${median} / ${p95} ms (median / p95); on screen ${onScreen.median} / ${onScreen.p95} ms` +
    `, the page ${onScreen.inPageAtThisPace.median} / ${onScreen.inPageAtThisPace.p95} ms at that pace${shown}`
  );
}

function mebibytes(bytes: number | null): number | null {
  return bytes === null ? null : round(bytes / 2 ** 20);
}
