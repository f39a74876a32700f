import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { build } from 'vite';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { CHROMIUM_ARGS } from './support/harness';
import { serveStatic, type StaticServer } from './support/server';

// The document form of the conclusion editor in chromium, built from its own
// page (e2e/editor) and served under the application's policy.

const UI = fileURLToPath(new URL('..', import.meta.url));
const ARTIFACTS = fileURLToPath(new URL('../test-results', import.meta.url));

let out: string;
let server: StaticServer;
let browser: Browser;
const contexts: BrowserContext[] = [];

beforeAll(async () => {
  out = mkdtempSync(join(tmpdir(), 'editor-page-'));
  await build({
    configFile: join(UI, 'vite.config.ts'),
    root: UI,
    logLevel: 'warn',
    build: { outDir: out, emptyOutDir: true, rollupOptions: { input: join(UI, 'e2e/editor/index.html') } },
  });
  server = await serveStatic(out);
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
  mkdirSync(ARTIFACTS, { recursive: true });
}, 120_000);

afterEach(async () => {
  await Promise.all(contexts.splice(0).map((context) => context.close()));
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (out) rmSync(out, { recursive: true, force: true });
});

interface EditorPage {
  page: Page;
  paper: ReturnType<Page['getByRole']>;
  text(): Promise<string>;
  lines(): Promise<Array<{ kind: string; html: string }>>;
  setText(text: string): Promise<void>;
  problems: string[];
}

async function openEditor(text = '', reducedMotion: 'reduce' | 'no-preference' = 'reduce'): Promise<EditorPage> {
  const context = await browser.newContext({ viewport: { width: 1100, height: 800 }, locale: 'pt-BR', reducedMotion });
  contexts.push(context);
  const page = await context.newPage();
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await page.goto(`${server.url}e2e/editor/index.html`);
  const paper = page.getByRole('textbox', { name: 'Laudo' });
  await paper.waitFor();
  const editor = {
    page,
    paper,
    problems,
    text: () => page.evaluate(() => window.__editor.harness.text),
    lines: () =>
      paper.evaluate((root) => [...root.children].map((block) => ({ kind: (block as HTMLElement).dataset.kind ?? '', html: block.innerHTML }))),
    setText: (next: string) => page.evaluate((value) => window.__editor.setText(value), next),
  };
  if (text !== '') await editor.setText(text);
  return editor;
}

declare global {
  interface Window {
    __editor: {
      harness: { text: string; changes: string[] };
      setText(text: string): void;
      answer(command: string, reply: { ok: unknown } | { error: unknown } | 'hold'): void;
      send(message: unknown): void;
      finish(): void;
      calls: Array<{ command: string; args: unknown }>;
    };
  }
}

/** Puts the caret at a text offset through the keyboard: from the start, arrow by arrow. */
async function caretAt(editor: EditorPage, offset: number): Promise<void> {
  await editor.paper.focus();
  await editor.page.keyboard.press('Control+Home');
  for (let step = 0; step < offset; step += 1) await editor.page.keyboard.press('ArrowRight');
}

describe('the paper editor in chromium', () => {
  it('edits plain text only and styles lines by kind as they are typed', async () => {
    const editor = await openEditor();
    expect(await editor.paper.getAttribute('contenteditable')).toBe('plaintext-only');
    expect(await editor.paper.getAttribute('aria-placeholder')).toBe('Comece a escrever ou use o microfone…');
    await editor.paper.click();
    await editor.page.keyboard.type('ABDOME TOTAL');
    await editor.page.keyboard.press('Enter');
    await editor.page.keyboard.type('Fígado: 140 mm');
    await editor.page.keyboard.press('Enter');
    await editor.page.keyboard.press('Enter');
    await editor.page.keyboard.type('- vesícula normal');
    expect(await editor.text()).toBe('ABDOME TOTAL\nFígado: 140 mm\n\n- vesícula normal');
    expect(await editor.lines()).toEqual([
      { kind: 'heading', html: 'ABDOME TOTAL' },
      { kind: 'measurement', html: '<strong>Fígado:</strong> 140 mm' },
      { kind: 'space', html: '<br>' },
      { kind: 'list', html: '- vesícula normal' },
    ]);
    await editor.page.keyboard.type('!');
    expect(await editor.text()).toBe('ABDOME TOTAL\nFígado: 140 mm\n\n- vesícula normal!');
    await editor.page.screenshot({ path: `${ARTIFACTS}/editor-typed.png` });
    expect(editor.problems).toEqual([]);
  });

  it('splits a line at the caret with Enter and joins it back with Backspace', async () => {
    const editor = await openEditor('Fígado normal. Baço normal.');
    await caretAt(editor, 15);
    await editor.page.keyboard.press('Enter');
    expect(await editor.text()).toBe('Fígado normal. \nBaço normal.');
    await editor.page.keyboard.type('Y');
    expect(await editor.text()).toBe('Fígado normal. \nYBaço normal.');
    await editor.page.keyboard.press('Backspace');
    await editor.page.keyboard.press('Backspace');
    await editor.page.keyboard.type('X');
    expect(await editor.text()).toBe('Fígado normal. XBaço normal.');
  });

  it('keeps the caret when Backspace takes the colon out of a bold label and when it comes back', async () => {
    const editor = await openEditor('ABDOME\nDBP: 45 mm');
    await caretAt(editor, 11);
    await editor.page.keyboard.press('Backspace');
    expect(await editor.text()).toBe('ABDOME\nDBP 45 mm');
    expect((await editor.lines())[1]).toEqual({ kind: 'paragraph', html: 'DBP 45 mm' });
    await editor.page.keyboard.type(':');
    expect((await editor.lines())[1]).toEqual({ kind: 'measurement', html: '<strong>DBP:</strong> 45 mm' });
    await editor.page.keyboard.type(' =');
    expect(await editor.text()).toBe('ABDOME\nDBP: = 45 mm');
    // The caret the editor reported goes to the service with the dictation.
    await editor.page.getByRole('button', { name: 'Ditar conclusão' }).click();
    const [start] = await editor.page.evaluate(() => window.__editor.calls.filter((call) => call.command === 'start_dictation'));
    expect(start?.args).toMatchObject({ builder: { type: 'builder', body: 'ABDOME\nDBP: = 45 mm', cursor_utf16: 13 } });
  });

  it('pastes rich text as its plain text', async () => {
    const editor = await openEditor('Início ');
    await editor.page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    await editor.page.evaluate(async () => {
      const html = '<p><b style="color:red">Fígado</b>: <i>140</i> mm</p><ul><li>baço</li></ul><img src="x.png">';
      await navigator.clipboard.write([
        new ClipboardItem({
          'text/html': new Blob([html], { type: 'text/html' }),
          'text/plain': new Blob(['Fígado: 140 mm\r\nbaço'], { type: 'text/plain' }),
        }),
      ]);
    });
    await caretAt(editor, 7);
    await editor.page.keyboard.press('Control+V');
    expect(await editor.text()).toBe('Início Fígado: 140 mm\nbaço');
    const html = await editor.paper.innerHTML();
    expect(html).not.toMatch(/<(b|i|p|ul|li|img|span)\b|style=/);
    await editor.page.keyboard.type('!');
    expect(await editor.text()).toBe('Início Fígado: 140 mm\nbaço!');
  });

  it('keeps the caret when the text changes elsewhere while typing', async () => {
    const editor = await openEditor('Primeira linha\nSegunda');
    await caretAt(editor, 8);
    await editor.setText('Primeira linha\nSegunda linha nova');
    await editor.page.keyboard.type('*');
    expect(await editor.text()).toBe('Primeira* linha\nSegunda linha nova');
  });

  it('lets a dead key compose without re-rendering under it', async () => {
    const editor = await openEditor('Caf');
    await caretAt(editor, 3);
    const cdp = await editor.page.context().newCDPSession(editor.page);
    await cdp.send('Input.imeSetComposition', { text: '´', selectionStart: 1, selectionEnd: 1 });
    expect(await editor.text()).toBe('Caf');
    await cdp.send('Input.insertText', { text: 'é' });
    expect(await editor.text()).toBe('Café');
    await editor.page.keyboard.type(' forte');
    expect(await editor.text()).toBe('Café forte');
  });

  it('scrolls the generated conclusion heading to the top of the view', async () => {
    const editor = await openEditor('Fígado normal.');
    const findings = Array.from({ length: 60 }, (_, i) => `Achado ${i + 1} sem alterações dignas de nota.`);
    const conclusion = Array.from({ length: 40 }, (_, i) => `Conclusão ${i + 1}.`);
    const body = [...findings, 'IMPRESSÃO DIAGNÓSTICA:', ...conclusion].join('\n');
    await editor.page.evaluate((generated) => window.__editor.answer('builder_conclusion', { ok: { body: generated } }), body);
    await editor.page.getByRole('button', { name: 'Gerar conclusão' }).click();
    const heading = editor.paper.locator('[data-kind="heading"]', { hasText: 'IMPRESSÃO DIAGNÓSTICA:' });
    await heading.waitFor();
    await expect.poll(() => heading.evaluate((line) => Math.round(line.getBoundingClientRect().top))).toBe(0);
    await editor.page.screenshot({ path: `${ARTIFACTS}/editor-revealed.png` });
  });
});

describe('the voice wave in chromium', () => {
  it.each([
    ['reduce', 'none'],
    ['no-preference', 'running'],
  ] as const)('with reduced motion %s animates %s', async (reducedMotion, expected) => {
    const editor = await openEditor('Fígado', reducedMotion);
    await editor.page.getByRole('button', { name: 'Ditar conclusão' }).click();
    await editor.page.evaluate(() => window.__editor.send({ type: 'ready' }));
    const wave = editor.page.getByRole('status', { name: 'Captura de voz em andamento' });
    await wave.waitFor();
    const animations = await wave.locator('span').evaluateAll((bars) =>
      bars.map((bar) => {
        const style = getComputedStyle(bar);
        return style.animationName === 'none' ? 'none' : style.animationPlayState;
      }),
    );
    expect(animations).toEqual(Array(7).fill(expected));
    if (reducedMotion === 'no-preference') await editor.page.screenshot({ path: `${ARTIFACTS}/editor-dictating.png` });
  });
});
