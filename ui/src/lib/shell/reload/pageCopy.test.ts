import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../../test/deferred';
import { manualDraft } from '../../../test/manualDraft';
import { USER_ID } from '../../../test/profiles';
import { shellForEachTest, startFlow } from '../../../test/shellPerTest';
import type { AppFlow } from '../flow/appFlow.svelte';
import { readPageCopy } from './pageCopy';
import { PAGE_COPY_DELAY_MS, PageCopyWriter } from './pageCopyWriter';

// The page's copy as the host holds it between two pages: the first page writes it
// (keep_page_copy), the page loaded after its web process ended reads it (page_copy).

const shell = shellForEachTest();

let held: string | null = null;
let restart: string | null = null;

function kept(): string[] {
  return shell.calls
    .filter((call) => call.command === 'keep_page_copy')
    .map((call) => String(call.args.copy));
}

beforeEach(() => {
  held = null;
  restart = null;
  shell.answer('keep_page_copy', (args) => {
    held = (args.copy as string | null) ?? null;
    return null;
  });
  shell.answer('page_copy', () => {
    const reply = { restart, copy: held };
    restart = null;
    return reply;
  });
});

afterEach(() => {
  vi.useRealTimers();
});

/** A signed-in page with a written review open on the new report's screen, its copy written. */
async function pageWithReview(): Promise<AppFlow> {
  const flow = await startFlow();
  flow.acceptConsent();
  flow.review.openNewReport(manualDraft('tireoide'));
  await flow.navigateTo('newReport');
  await new Promise((resolve) => setTimeout(resolve, PAGE_COPY_DELAY_MS + 20));
  return flow;
}

describe('the page loaded again after its web process ended', () => {
  it('comes back signed in, past the consent, on the screen and with the review it had, and says why', async () => {
    await pageWithReview();
    expect(held).not.toBeNull();
    const copy = readPageCopy(held, USER_ID);
    expect(copy).toMatchObject({
      route: 'newReport',
      consent: true,
      review: { seed: { reportKind: 'tireoide' } },
    });

    restart = 'web_process_crashed';
    const again = await startFlow();
    expect(again.screen).toBe('shell');
    expect(again.route).toBe('newReport');
    expect(again.review.reviewOpen).toBe(true);
    expect(again.review.reviewSeed?.reportKind).toBe('tireoide');
    expect(again.restartNotice).toBe(
      'O processo que mostra as telas do Quillora terminou inesperadamente. A janela foi carregada de novo, com a sua sessão. O laudo aberto foi restaurado como estava.',
    );
    again.dismissRestartNotice();
    expect(again.restartNotice).toBeNull();
  });

  it.each([
    ['another physician', (text: string) => text.replace(USER_ID, '00000000-0000-4000-8000-000000000000')],
    ['another shape', (text: string) => text.replace('"version":1', '"version":2')],
    ['an unknown screen', (text: string) => text.replace('"route":"newReport"', '"route":"nowhere"')],
    ['no JSON', () => '{'],
  ])('takes up nothing of a copy of %s, and still says why it was loaded', async (_, alter) => {
    await pageWithReview();
    held = alter(held ?? '');
    restart = 'web_process_memory';
    const again = await startFlow();
    expect(again.route).toBe('home');
    expect(again.review.reviewOpen).toBe(false);
    expect(again.screen).toBe('consent');
    expect(again.restartNotice).toBe(
      'O processo que mostra as telas do Quillora ultrapassou o limite de memória e foi encerrado. A janela foi carregada de novo, com a sua sessão.',
    );
  });

  it('drops the copy from the host at sign-out and keeps no review once it closed', async () => {
    const flow = await pageWithReview();
    await flow.review.goBack();
    await new Promise((resolve) => setTimeout(resolve, PAGE_COPY_DELAY_MS + 20));
    expect(readPageCopy(held, USER_ID)?.review).toBeNull();
    shell.answer('logout', () => null);
    await flow.signOut();
    await settle();
    expect(held).toBeNull();
    expect(kept().at(-1)).toBe('null');
  });
});

describe('PageCopyWriter', () => {
  it('writes once a burst of changes pauses, at once when told, and never the same copy twice', async () => {
    vi.useFakeTimers();
    let copy = 'a';
    const written: (string | null)[] = [];
    const writer = new PageCopyWriter(
      () => copy,
      (text) => written.push(text),
    );
    writer.changed();
    copy = 'b';
    writer.changed();
    await vi.advanceTimersByTimeAsync(PAGE_COPY_DELAY_MS - 1);
    expect(written).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(written).toEqual(['b']);
    writer.changed();
    await vi.advanceTimersByTimeAsync(PAGE_COPY_DELAY_MS);
    expect(written).toEqual(['b']);
    copy = 'c';
    writer.flush();
    expect(written).toEqual(['b', 'c']);
  });

  it('waits, for a copy already on its way, for the host to answer it', async () => {
    let answer: () => void = () => {};
    const writer = new PageCopyWriter(
      () => 'a',
      () => new Promise<void>((resolve) => (answer = resolve)),
    );
    void writer.flush();
    let kept = false;
    void writer.flush().then(() => (kept = true));
    await settle();
    expect(kept).toBe(false);
    answer();
    await settle();
    expect(kept).toBe(true);
  });

  it('writes again after a write the host refused', async () => {
    const written: (string | null)[] = [];
    let refuse = true;
    const writer = new PageCopyWriter(
      () => 'a',
      async (text) => {
        written.push(text);
        if (refuse) throw new Error('refused');
      },
    );
    writer.flush();
    await settle();
    refuse = false;
    writer.flush();
    writer.flush();
    await settle();
    expect(written).toEqual(['a', 'a']);
  });
});
