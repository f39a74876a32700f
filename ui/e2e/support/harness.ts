import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll } from 'vitest';
import { installFakeHost, type RecordedCall, type Reply, type Scenario } from './fakeHost';
import { serveStatic, type StaticServer } from './server';

const DIST = fileURLToPath(new URL('../../dist', import.meta.url));
const ARTIFACTS = fileURLToPath(new URL('../../test-results', import.meta.url));

// Playwright gives every launch a fresh temporary profile (--user-data-dir).
export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export interface AppPage {
  page: Page;
  /** The command calls the page made, in order. */
  calls(command?: string): Promise<RecordedCall[]>;
  answer(command: string, replies: Reply | Reply[]): Promise<void>;
  /** Answers a call that was held; false when no such call waits. */
  release(hold: string, reply: { ok: unknown } | { error: unknown }): Promise<boolean>;
  shot(name: string): Promise<void>;
  /** Script errors and policy violations seen so far. */
  problems: string[];
}

/** One chromium for the test file, one fresh context per test; `root` is the built page to serve (default dist). */
export function usePages(
  group: string,
  root = DIST,
): { open(scenario: Scenario, options?: OpenOptions): Promise<AppPage> } {
  let server: StaticServer;
  let browser: Browser;
  const contexts: BrowserContext[] = [];

  beforeAll(async () => {
    mkdirSync(ARTIFACTS, { recursive: true });
    server = await serveStatic(root);
    browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: CHROMIUM_ARGS,
    });
  });

  afterEach(async () => {
    await Promise.all(contexts.splice(0).map((context) => context.close()));
  });

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  return {
    async open(scenario, options = {}) {
      const context = await browser.newContext({
        viewport: options.viewport ?? { width: 1280, height: 800 },
        locale: 'pt-BR',
        timezoneId: 'America/Sao_Paulo',
        // Screenshots show the settled screen, not a sidebar half-way open.
        reducedMotion: 'reduce',
      });
      contexts.push(context);
      const page = await context.newPage();
      if (options.pausedClock) {
        await page.clock.install({ time: new Date('2026-03-02T12:00:00-03:00') });
        await page.clock.pauseAt(new Date('2026-03-02T12:00:01-03:00'));
      }
      const problems: string[] = [];
      page.on('pageerror', (error) => problems.push(`pageerror: ${error.message}`));
      page.on('console', (message) => {
        if (message.type() === 'error') problems.push(`console: ${message.text()}`);
      });
      await page.addInitScript(installFakeHost, scenario);
      await page.goto(server.url + (options.query ?? ''));
      return {
        page,
        problems,
        calls: (command) =>
          page.evaluate((name) => {
            const all = window.__fakeHost?.calls ?? [];
            return name === undefined ? all : all.filter((call) => call.command === name);
          }, command),
        answer: (command, replies) =>
          page.evaluate(([name, next]) => window.__fakeHost?.answer(name, next), [command, replies] as const),
        release: (hold, reply) =>
          page.evaluate(([name, answer]) => window.__fakeHost?.release(name, answer) ?? false, [
            hold,
            reply,
          ] as const),
        async shot(name) {
          await page.evaluate(() => document.fonts.ready);
          await page.screenshot({ path: `${ARTIFACTS}/${group}-${name}.png` });
        },
      };
    },
  };
}

export interface OpenOptions {
  viewport?: { width: number; height: number };
  /** Installs a fake clock and stops it, so timers run only when the test advances time. */
  pausedClock?: boolean;
  /** Appended to the page's address, e.g. "?kind=mamas". */
  query?: string;
}
