import { writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildReviewPage, REVIEW_PAGE_DIST } from './support/formPage';
import { percentile, round } from './support/figures';
import { serveStatic, type StaticServer } from './support/server';
import { launchWebKit, type WebKitDriver } from './support/webdriver';

// Benchmarks, not timed tests: a long paste into the paper of the review screen, in WebKitGTK
// (the desktop's engine, under Xvfb), both drawing modes. Each paste is timed in the page from
// the paste event to the first painted frame after it, to the frame that shows every line (the
// paper no longer busy), and the longest time between two frames meanwhile: how long the window
// did not answer. Figures go to test-results/paste-benchmark.json with the machine's load;
// nothing here checks them.

const BENCH_FILE = fileURLToPath(new URL('../test-results/paste-benchmark.json', import.meta.url));
// BENCH_BRIEF=1 (the test command's run of every benchmark) only checks that it still runs.
const BRIEF = process.env.BENCH_BRIEF !== undefined && process.env.BENCH_BRIEF !== '';
const RUNS = BRIEF ? 1 : 3;

const LINE = 'Fígado de dimensões normais, contornos regulares e ecotextura homogênea.';
// What is pasted: a report's lines (CRLF, as a Windows word processor copies them), or one line.
const SHAPES = {
  '1 MB in lines': { lines: Math.ceil(1_000_000 / (LINE.length + 8)), oneLine: false },
  '10,000 lines': { lines: 10_000, oneLine: false },
  '1 MB in one line': { lines: Math.ceil(1_000_000 / LINE.length), oneLine: true },
} as const;
type Shape = keyof typeof SHAPES;
const BRIEF_SHAPES: Shape[] = ['10,000 lines'];

const DRAWING_MODES = {
  composited: { WEBKIT_FORCE_COMPOSITING_MODE: '1' },
  'not composited': { WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
} as const;

interface PasteSample {
  firstFrameMs: number;
  shownMs: number;
  longestFrameMs: number;
  frames: number;
  shownLength: number;
}

let server: StaticServer;
const figures: Record<string, unknown> = {};

beforeAll(async () => {
  await buildReviewPage();
  server = await serveStatic(REVIEW_PAGE_DIST);
}, 120_000);

afterAll(async () => {
  writeFileSync(
    BENCH_FILE,
    `${JSON.stringify({ loadAverage: loadavg().map(round), ...figures }, null, 2)}\n`,
  );
  console.info('paste benchmark (ms)', JSON.stringify(figures));
  await server?.close();
});

/** Pastes the shape's text at the end of the 400-line paper and times it to every line shown. */
function pasteInPage(shape: { lines: number; oneLine: boolean }): Promise<PasteSample> {
  const line = 'Fígado de dimensões normais, contornos regulares e ecotextura homogênea.';
  const afterPaint = () =>
    new Promise<number>((resolve) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          channel.port1.close();
          resolve(performance.now());
        };
        channel.port2.postMessage(null);
      }),
    );
  return (async () => {
    const paper = document.querySelector('[aria-label="Laudo"]') as HTMLElement;
    paper.focus();
    const selection = document.getSelection()!;
    selection.selectAllChildren(paper);
    selection.collapseToEnd();
    const text = shape.oneLine
      ? line.repeat(shape.lines)
      : Array.from({ length: shape.lines }, (_, index) => `${index}. ${line}`).join('\r\n');
    const data = new DataTransfer();
    data.setData('text/plain', text);
    const before = paper.textContent?.length ?? 0;
    const pasted = performance.now();
    paper.dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
    );
    let last = await afterPaint();
    const firstFrameMs = last - pasted;
    let longestFrameMs = firstFrameMs;
    let frames = 1;
    while (paper.getAttribute('aria-busy') === 'true') {
      const now = await afterPaint();
      longestFrameMs = Math.max(longestFrameMs, now - last);
      frames += 1;
      last = now;
    }
    return {
      firstFrameMs,
      shownMs: last - pasted,
      longestFrameMs,
      frames,
      shownLength: (paper.textContent?.length ?? 0) - before,
    };
  })();
}

// Brief, the program's own mode on a software renderer only.
const MODES = Object.entries(DRAWING_MODES).filter(([mode]) => !BRIEF || mode === 'not composited');

describe.each(MODES)('a long paste into the paper in WebKitGTK %s', (mode, env) => {
  let webkit: WebKitDriver;
  beforeAll(async () => {
    webkit = await launchWebKit(env);
  }, 60_000);
  afterAll(async () => {
    await webkit?.close();
  });

  it.each((BRIEF ? BRIEF_SHAPES : (Object.keys(SHAPES) as Shape[])).map((shape) => [shape]))(
    '%s',
    async (shape) => {
      const samples: PasteSample[] = [];
      for (let run = 0; run < RUNS; run += 1) {
        const session = await webkit.newSession();
        await session.command('POST', '/url', { url: `${server.url}?paper=400` });
        await expect
          .poll(() => session.evaluate(() => document.querySelector('[aria-label="Laudo"]') !== null, null), {
            timeout: 30_000,
          })
          .toBe(true);
        // The script's own time-out: a megabyte in one frame on a busy machine takes some seconds.
        await session.command('POST', '/timeouts', { script: 300_000 });
        const sample = await session.evaluate(pasteInPage, SHAPES[shape]);
        // The paper shows every character pasted (a line break is a block, not a character).
        const { lines } = SHAPES[shape];
        expect(sample.shownLength).toBeGreaterThanOrEqual(lines * LINE.length);
        samples.push(sample);
        await webkit.endSessions();
      }
      figures[`WebKitGTK ${mode}: paste of ${shape} at the end of a 400-line paper`] = summary(samples);
    },
  );
});

function summary(samples: PasteSample[]) {
  const median = (pick: (sample: PasteSample) => number) =>
    round(
      percentile(
        [...samples.map(pick)].sort((a, b) => a - b),
        0.5,
      ),
    );
  return {
    runs: samples.length,
    toFirstFrameMs: median((sample) => sample.firstFrameMs),
    toEveryLineShownMs: median((sample) => sample.shownMs),
    longestFrameMs: median((sample) => sample.longestFrameMs),
    frames: median((sample) => sample.frames),
    loadAverage: round(loadavg()[0]!),
  };
}
