import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { build } from 'vite';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { CHROMIUM_ARGS } from './support/harness';
import { serveStatic, type StaticServer } from './support/server';
import { launchWebKit, type WebDriverSession, type WebKitDriver } from './support/webdriver';

// The document form of the conclusion editor, built from its own page
// (e2e/editor) and served under the application's policy, in chromium and in
// WebKitGTK (the desktop's engine, through WebKitWebDriver and MiniBrowser).

const UI = fileURLToPath(new URL('..', import.meta.url));
const ARTIFACTS = fileURLToPath(new URL('../test-results', import.meta.url));

declare global {
  interface Window {
    __editor: {
      harness: { text: string; changes: string[] };
      setText(text: string): void;
      setDisabled(disabled: boolean): void;
      answer(command: string, reply: { ok: unknown } | { error: unknown }): void;
      send(message: Record<string, unknown>): void;
      finish(): void;
      calls: Array<{ command: string; args: unknown }>;
    };
  }
}

type Key = 'Enter' | 'Backspace' | 'ArrowRight' | 'TextStart';

/** The editor's page in one engine, driven by real key events. */
interface EditorPage {
  evaluate<A, R>(fn: (arg: A) => R, arg: A): Promise<Awaited<R>>;
  type(text: string): Promise<void>;
  press(key: Key, times?: number): Promise<void>;
  shot(name: string): Promise<void>;
  /** A real click, as the physician's: a user gesture for the page. */
  clickButton(name: string): Promise<void>;
  /** A real click on the first element that the CSS selector finds. */
  click(selector: string): Promise<void>;
  /** The playwright page, in chromium only. */
  page?: Page;
}

let out: string;
let server: StaticServer;
let browser: Browser | undefined;
let webkit: WebKitDriver | undefined;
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
  mkdirSync(ARTIFACTS, { recursive: true });
}, 120_000);

afterEach(async () => {
  await Promise.all(contexts.splice(0).map((context) => context.close()));
  await webkit?.endSessions();
});

afterAll(async () => {
  await browser?.close();
  await webkit?.close();
  await server?.close();
  if (out) rmSync(out, { recursive: true, force: true });
});

const pageUrl = () => `${server.url}e2e/editor/index.html`;

async function openChromium(reducedMotion: 'reduce' | 'no-preference' = 'reduce'): Promise<EditorPage> {
  browser ??= await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
  });
  const context = await browser.newContext({
    viewport: { width: 1100, height: 800 },
    locale: 'pt-BR',
    reducedMotion,
  });
  contexts.push(context);
  const page = await context.newPage();
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
  await page.goto(pageUrl());
  const keys: Record<Key, string> = {
    Enter: 'Enter',
    Backspace: 'Backspace',
    ArrowRight: 'ArrowRight',
    TextStart: 'Control+Home',
  };
  return {
    page,
    evaluate: (fn, arg) => page.evaluate(fn as never, arg) as never,
    type: (text) => page.keyboard.type(text),
    async press(key, times = 1) {
      for (let step = 0; step < times; step += 1) await page.keyboard.press(keys[key]);
    },
    shot: async (name) => void (await page.screenshot({ path: `${ARTIFACTS}/editor-chromium-${name}.png` })),
    clickButton: (name) => page.getByRole('button', { name, exact: true }).click(),
    // Forced: playwright would wait for an aria-disabled element to become enabled.
    click: (selector) => page.locator(selector).first().click({ force: true }),
  };
}

async function openWebKit(): Promise<EditorPage> {
  webkit ??= await launchWebKit();
  const session: WebDriverSession = await webkit.newSession();
  await session.command('POST', '/url', { url: pageUrl() });
  const keys: Record<Key, string[]> = {
    Enter: ['\uE007'],
    Backspace: ['\uE003'],
    ArrowRight: ['\uE014'],
    TextStart: ['\uE009', '\uE011'],
  };
  return {
    evaluate: (fn, arg) => session.evaluate(fn, arg),
    type: (text) => session.keys([...text].map((char) => [char])),
    press: (key, times = 1) => session.keys(Array.from({ length: times }, () => keys[key])),
    // MiniBrowser's screenshots here showed the first paint only; the page tests read the DOM.
    shot: async () => undefined,
    clickButton: (name) => session.clickButton(name),
    async click(selector) {
      const found = (await session.command('POST', '/element', {
        using: 'css selector',
        value: selector,
      })) as Record<string, string>;
      await session.command('POST', `/element/${Object.values(found)[0]}/click`, {});
    },
  };
}

const engineName = (open: () => Promise<EditorPage>) => (open === openWebKitPage ? 'WebKitGTK' : 'chromium');
const openChromiumPage = () => openChromium();
const openWebKitPage = () => openWebKit();

// What the tests read and do, all through the page itself.
const readers = {
  ready: (editor: EditorPage) =>
    expect
      .poll(() => editor.evaluate(() => document.querySelector('[aria-label="Laudo"]') !== null, null))
      .toBe(true),
  text: (editor: EditorPage) => editor.evaluate(() => window.__editor.harness.text, null),
  setText: (editor: EditorPage, text: string) =>
    editor.evaluate((value) => window.__editor.setText(value), text),
  lines: (editor: EditorPage) =>
    editor.evaluate(
      () =>
        [...(document.querySelector('[aria-label="Laudo"]')?.children ?? [])].map((block) => ({
          kind: (block as HTMLElement).dataset.kind ?? '',
          html: block.innerHTML,
        })),
      null,
    ),
  click: (editor: EditorPage, name: string) =>
    editor.evaluate((label) => {
      const target = [...document.querySelectorAll('button')].find(
        (button) => button.getAttribute('aria-label') === label || button.textContent?.trim() === label,
      );
      if (target === undefined) throw new Error(`no button ${label}`);
      target.click();
    }, name),
};

async function openEditor(open: () => Promise<EditorPage>, text = ''): Promise<EditorPage> {
  const editor = await open();
  await readers.ready(editor);
  if (text !== '') await readers.setText(editor, text);
  return editor;
}

/** Puts the caret at a text offset through the keyboard: from the start, arrow by arrow. */
async function caretAt(editor: EditorPage, offset: number): Promise<void> {
  await editor.evaluate(() => (document.querySelector('[aria-label="Laudo"]') as HTMLElement).focus(), null);
  await editor.press('TextStart');
  await editor.press('ArrowRight', offset);
}

describe.each([
  ['chromium', openChromiumPage],
  ['WebKitGTK', openWebKitPage],
])('the paper editor in %s', (_, open) => {
  it('edits plain text only and styles lines by kind as they are typed', async () => {
    const editor = await openEditor(open);
    expect(
      await editor.evaluate(() => {
        const paper = document.querySelector('[aria-label="Laudo"]') as HTMLElement;
        return [paper.contentEditable, paper.getAttribute('aria-placeholder')];
      }, null),
    ).toEqual(['plaintext-only', 'Comece a escrever ou use o microfone…']);
    await caretAt(editor, 0);
    await editor.type('ABDOME TOTAL');
    await editor.press('Enter');
    await editor.type('Fígado: 140 mm');
    await editor.press('Enter', 2);
    await editor.type('- vesícula normal');
    expect(await readers.text(editor)).toBe('ABDOME TOTAL\nFígado: 140 mm\n\n- vesícula normal');
    expect(await readers.lines(editor)).toEqual([
      { kind: 'heading', html: 'ABDOME TOTAL' },
      { kind: 'measurement', html: '<strong>Fígado:</strong> 140 mm' },
      { kind: 'space', html: '<br>' },
      { kind: 'list', html: '- vesícula normal' },
    ]);
    await editor.type('!');
    expect(await readers.text(editor)).toBe('ABDOME TOTAL\nFígado: 140 mm\n\n- vesícula normal!');
    await editor.shot('typed');
  });

  it('splits a line at the caret with Enter and joins it back with Backspace', async () => {
    const editor = await openEditor(open, 'Fígado normal. Baço normal.');
    await caretAt(editor, 15);
    await editor.press('Enter');
    expect(await readers.text(editor)).toBe('Fígado normal. \nBaço normal.');
    await editor.type('Y');
    expect(await readers.text(editor)).toBe('Fígado normal. \nYBaço normal.');
    await editor.press('Backspace', 2);
    await editor.type('X');
    expect(await readers.text(editor)).toBe('Fígado normal. XBaço normal.');
  });

  it('keeps the caret when Backspace takes the colon out of a bold label and when it comes back', async () => {
    const editor = await openEditor(open, 'ABDOME\nDBP: 45 mm');
    await caretAt(editor, 11);
    await editor.press('Backspace');
    expect(await readers.text(editor)).toBe('ABDOME\nDBP 45 mm');
    expect((await readers.lines(editor))[1]).toEqual({ kind: 'paragraph', html: 'DBP 45 mm' });
    await editor.type(':');
    expect((await readers.lines(editor))[1]).toEqual({
      kind: 'measurement',
      html: '<strong>DBP:</strong> 45 mm',
    });
    await editor.type(' =');
    expect(await readers.text(editor)).toBe('ABDOME\nDBP: = 45 mm');
    // The caret the editor reported goes to the service with the dictation.
    await readers.click(editor, 'Ditar conclusão');
    const builder = await editor.evaluate(
      () => window.__editor.calls.find((call) => call.command === 'start_dictation')?.args,
      null,
    );
    expect(builder).toMatchObject({
      builder: { type: 'builder', body: 'ABDOME\nDBP: = 45 mm', cursor_utf16: 13 },
    });
  });

  it('takes only the plain text of a rich paste', async () => {
    const editor = await openEditor(open, 'Início ');
    await caretAt(editor, 7);
    await editor.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/html', '<p><b style="color:red">Fígado</b>: <i>140</i> mm</p><img src="x.png">');
      data.setData('text/plain', 'Fígado: 140 mm\r\nbaço');
      const paper = document.querySelector('[aria-label="Laudo"]') as HTMLElement;
      paper.dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
      );
    }, null);
    expect(await readers.text(editor)).toBe('Início Fígado: 140 mm\nbaço');
    await editor.type('!');
    expect(await readers.text(editor)).toBe('Início Fígado: 140 mm\nbaço!');
    expect(
      await editor.evaluate(() => document.querySelector('[aria-label="Laudo"]')?.innerHTML ?? '', null),
    ).not.toMatch(/<(b|i|p|img|span)\b|style=/);
  });

  it('takes no input of any kind while disabled', async () => {
    const editor = await openEditor(open, 'Fígado normal.');
    await editor.evaluate(() => window.__editor.setDisabled(true), null);
    await expect
      .poll(() =>
        editor.evaluate(
          () => document.querySelector('[aria-label="Laudo"]')?.getAttribute('contenteditable'),
          null,
        ),
      )
      .toBe('false');
    await editor.click('[aria-label="Laudo"]');
    expect(
      await editor.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? null, null),
    ).not.toBe('Laudo');
    await editor.press('Backspace');
    await editor.type('x');
    await editor.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', 'colado');
      const paper = document.querySelector('[aria-label="Laudo"]') as HTMLElement;
      paper.dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
      );
      const dropped = new DataTransfer();
      dropped.setData('text/plain', 'arrastado');
      paper.dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));
    }, null);
    expect(await editor.evaluate(() => window.__editor.harness.changes, null)).toEqual([]);
    expect(
      await editor.evaluate(() => document.querySelector('[aria-label="Laudo"]')?.textContent, null),
    ).toBe('Fígado normal.');
    if (editor.page !== undefined) {
      const page = editor.page;
      await page.evaluate(() => navigator.clipboard.writeText('colado'));
      await editor.click('[aria-label="Laudo"]');
      await page.keyboard.press('Control+V');
      expect(await editor.evaluate(() => window.__editor.harness.changes, null)).toEqual([]);
      expect(await page.locator('[aria-label="Laudo"]').textContent()).toBe('Fígado normal.');
    }
  });

  it('keeps the caret when the text changes elsewhere while typing', async () => {
    const editor = await openEditor(open, 'Primeira linha\nSegunda');
    await caretAt(editor, 8);
    await readers.setText(editor, 'Primeira linha\nSegunda linha nova');
    await editor.type('*');
    expect(await readers.text(editor)).toBe('Primeira* linha\nSegunda linha nova');
  });

  it('measures a keystroke in a long report (a benchmark: the figure is printed, not checked)', async () => {
    const lines = Array.from({ length: 400 }, (_, i) =>
      i % 10 === 0 ? `SEÇÃO ${i}` : `Medida ${i}: ${i} mm`,
    );
    const editor = await openEditor(open, lines.join('\n'));
    const timing = await editor.evaluate(async (rounds) => {
      const paper = document.querySelector('[aria-label="Laudo"]') as HTMLElement;
      paper.focus();
      const started = performance.now();
      for (let round = 0; round < rounds; round += 1) {
        // What the engine does for one typed letter at the end of the report, then the editor's turn.
        const last = paper.lastElementChild!.lastChild as Text;
        last.appendData('x');
        getSelection()!.collapse(last, last.length);
        paper.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: 'x', bubbles: true }));
        await Promise.resolve();
      }
      return { perKeystroke: (performance.now() - started) / rounds, text: window.__editor.harness.text };
    }, 200);
    expect(timing.text.endsWith('399 mm' + 'x'.repeat(200))).toBe(true);
    console.log(
      `paper editor, 400 lines, ${engineName(open)}: ${timing.perKeystroke.toFixed(3)} ms per keystroke`,
    );
  });

  it('scrolls the generated conclusion heading to the top of the view', async () => {
    const editor = await openEditor(open, 'Fígado normal.');
    const findings = Array.from({ length: 60 }, (_, i) => `Achado ${i + 1} sem alterações dignas de nota.`);
    const conclusion = Array.from({ length: 40 }, (_, i) => `Conclusão ${i + 1}.`);
    const body = [...findings, 'IMPRESSÃO DIAGNÓSTICA:', ...conclusion].join('\n');
    await editor.evaluate(
      (generated) => window.__editor.answer('builder_conclusion', { ok: { body: generated } }),
      body,
    );
    await readers.click(editor, 'Gerar conclusão');
    const headingTop = () =>
      editor.evaluate(() => {
        const line = [...document.querySelectorAll('[aria-label="Laudo"] > [data-kind="heading"]')].find(
          (block) => block.textContent === 'IMPRESSÃO DIAGNÓSTICA:',
        );
        return line === undefined ? null : Math.round(line.getBoundingClientRect().top);
      }, null);
    await expect.poll(headingTop).toBe(0);
    await editor.shot('revealed');
  });
});

describe.each([
  ['chromium', openChromiumPage],
  ['WebKitGTK', openWebKitPage],
])('dictation in %s', (_, open) => {
  const dialogText = (editor: EditorPage) =>
    editor.evaluate(
      () => document.querySelector('[role="dialog"]')?.textContent?.replace(/\s+/gu, ' ').trim() ?? null,
      null,
    );

  it("opens the dialog on the microphone and follows the service's document events", async () => {
    const editor = await openEditor(open, 'Fígado normal.');
    await editor.clickButton('Ditar conclusão');
    await expect.poll(() => dialogText(editor)).toContain('Conectando o serviço de voz…');
    await editor.evaluate(() => {
      window.__editor.send({ type: 'ready' });
      window.__editor.send({
        type: 'document',
        body: 'Fígado normal.\nBaço: 11 cm',
        captured_speech: 'baço onze centímetros',
        provisional: '',
        cursor_utf16: 26,
      });
    }, null);
    expect(await readers.text(editor)).toBe('Fígado normal.\nBaço: 11 cm');
    await expect.poll(() => dialogText(editor)).toContain('baço onze centímetros');
    expect((await readers.lines(editor))[1]).toEqual({
      kind: 'measurement',
      html: '<strong>Baço:</strong> 11 cm',
    });
    await editor.clickButton('Ok');
    await expect.poll(() => dialogText(editor)).toContain('Processando…');
    expect(
      await editor.evaluate(
        () =>
          window.__editor.calls.filter((call) => call.command === 'stop_dictation').map((call) => call.args),
        null,
      ),
    ).toEqual([{ cancel: false }]);
    await editor.evaluate(() => {
      window.__editor.send({ type: 'done' });
      window.__editor.finish();
    }, null);
    // The dialog leaves after its closing frames, which come slowly to a window under Xvfb.
    await expect.poll(() => dialogText(editor), { timeout: 10_000 }).toBeNull();
    expect(await readers.text(editor)).toBe('Fígado normal.\nBaço: 11 cm');
  });

  // Without a GPU the engine draws a blurred shadow of the whole sheet again under whatever is
  // repainted over it, even where the sheet hides it: in a long report the dialog's growing words
  // cost each live text's frame some 100 ms more.
  it.each([
    ['before a dictation', false],
    ['while dictating', true],
  ] as const)('frames the paper with shadows without blur %s', async (_when, dictating) => {
    const editor = await openEditor(open, 'Fígado normal.');
    if (dictating) {
      await editor.clickButton('Ditar conclusão');
      await expect
        .poll(() => editor.evaluate(() => document.querySelector('[role="dialog"]') !== null, null))
        .toBe(true);
    }
    const paper = await editor.evaluate(() => {
      const paper = document.querySelector('[aria-label="Laudo"]') as HTMLElement;
      const shadow = getComputedStyle(paper).boxShadow;
      // Each shadow's lengths, its colour left out: offsets, then the blur.
      const blurs =
        shadow === 'none'
          ? []
          : shadow.split(/,(?![^(]*\))/u).map((one) => {
              const lengths = one
                .replace(/[a-z-]+\([^)]*\)/giu, '')
                .trim()
                .split(/\s+/u)
                .filter((part) => part !== 'inset');
              return lengths[2] ?? '0px';
            });
      return { editable: paper.contentEditable, blurs };
    }, null);
    expect(paper.editable).toBe(dictating ? 'false' : 'plaintext-only');
    for (const blur of paper.blurs) expect(blur).toBe('0px');
  });

  it('copies the captured speech of an interrupted run to the clipboard', async () => {
    const editor = await openEditor(open, 'Fígado normal.');
    await editor.clickButton('Ditar conclusão');
    await editor.evaluate(() => {
      window.__editor.send({ type: 'transcript', confirmed: 'vesícula sem cálculos', provisional: '' });
      window.__editor.send({ type: 'error', message: '' });
      // Records what the engine's clipboard took, or why it refused.
      const clipboard = navigator.clipboard;
      const write = clipboard.writeText.bind(clipboard);
      const seen = window as unknown as { copied?: string; refused?: string };
      clipboard.writeText = (text: string) =>
        write(text).then(
          () => void (seen.copied = text),
          (error: unknown) => {
            seen.refused = String(error);
            throw error;
          },
        );
    }, null);
    await expect.poll(() => dialogText(editor)).toContain('Fala capturada:vesícula sem cálculos');
    expect(await dialogText(editor)).toContain(
      'O ditado foi interrompido. O texto confirmado foi preservado.',
    );
    await editor.clickButton('Copiar fala');
    await expect
      .poll(() =>
        editor.evaluate(() => {
          const seen = window as unknown as { copied?: string; refused?: string };
          return seen.copied ?? seen.refused ?? null;
        }, null),
      )
      .toBe('vesícula sem cálculos');
  });
});

describe('the paper editor in chromium only', () => {
  it('pastes rich text from the clipboard as its plain text', async () => {
    const editor = await openEditor(() => openChromium(), 'Início ');
    const page = editor.page!;
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    await page.evaluate(async () => {
      const html =
        '<p><b style="color:red">Fígado</b>: <i>140</i> mm</p><ul><li>baço</li></ul><img src="x.png">';
      await navigator.clipboard.write([
        new ClipboardItem({
          'text/html': new Blob([html], { type: 'text/html' }),
          'text/plain': new Blob(['Fígado: 140 mm\r\nbaço'], { type: 'text/plain' }),
        }),
      ]);
    });
    await caretAt(editor, 7);
    await page.keyboard.press('Control+V');
    expect(await readers.text(editor)).toBe('Início Fígado: 140 mm\nbaço');
  });

  it('lets a dead key compose without re-rendering under it', async () => {
    const editor = await openEditor(() => openChromium(), 'Caf');
    await caretAt(editor, 3);
    const page = editor.page!;
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Input.imeSetComposition', { text: '´', selectionStart: 1, selectionEnd: 1 });
    expect(await readers.text(editor)).toBe('Caf');
    await cdp.send('Input.insertText', { text: 'é' });
    expect(await readers.text(editor)).toBe('Café');
    await editor.type(' forte');
    expect(await readers.text(editor)).toBe('Café forte');
  });

  it.each([
    ['reduce', 'none'],
    ['no-preference', 'running'],
  ] as const)('with reduced motion %s, the voice wave animates %s', async (reducedMotion, expected) => {
    const editor = await openEditor(() => openChromium(reducedMotion), 'Fígado');
    const page = editor.page!;
    await page.getByRole('button', { name: 'Ditar conclusão' }).click();
    await page.evaluate(() => window.__editor.send({ type: 'ready' }));
    const wave = page.getByRole('status', { name: 'Captura de voz em andamento' });
    await wave.waitFor();
    const animations = await wave.locator('span').evaluateAll((bars) =>
      bars.map((bar) => {
        const style = getComputedStyle(bar);
        return style.animationName === 'none' ? 'none' : style.animationPlayState;
      }),
    );
    expect(animations).toEqual(Array(7).fill(expected));
    if (reducedMotion === 'no-preference') await editor.shot('dictating');
  });
});
