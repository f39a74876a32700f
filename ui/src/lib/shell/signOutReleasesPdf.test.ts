// A copy of an issued report open in the history's viewer when the session ends: the viewer
// goes with the signed-in screens and its handle is released in the host, whichever way the
// session ended.
import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppFlow } from '$lib/shell/flow/appFlow.svelte';
import { copyOf, historyEntry } from '../../test/issuedReports';
import { invokeCommand } from '$lib/host/invoke';
import { fakeRenderer } from '../../test/fakePdfRenderer';
import { loadPdfRenderer } from '$lib/pdf/pdfjs';
import { settle } from '../../test/deferred';
import { Rejection } from '../../test/fakeShell';
import { UNAUTHORIZED_ERROR } from '../../test/profiles';
import { shellForEachTest, startFlow } from '../../test/shellPerTest';
import ShellWhenSignedIn from '../../test/ShellWhenSignedIn.svelte';

vi.mock('$lib/pdf/pdfjs', () => ({ loadPdfRenderer: vi.fn() }));

const REPORT = '7c9e6679-7425-40de-944b-e07fc1f90ae7';
const HANDLE = copyOf(REPORT).handle;

const shell = shellForEachTest();
let renderer: ReturnType<typeof fakeRenderer>;

beforeEach(() => {
  shell.answer('logout', () => null);
  shell.answer('discard_report_pdf', () => null);
  shell.answer('get_report_history', () => ({ reports: [historyEntry({ id: REPORT })] }));
  shell.answer('open_report_pdf', ({ id }) => copyOf(String(id)));
  renderer = fakeRenderer();
  vi.mocked(loadPdfRenderer).mockResolvedValue(renderer);
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
});

afterEach(() => {
  vi.restoreAllMocks();
});

const discarded = () =>
  shell.calls.filter((call) => call.command === 'discard_report_pdf').map((call) => call.args.handle);

/** Signed in, past the gates, with the history's copy of REPORT drawn in the viewer. */
async function withCopyOpen(): Promise<AppFlow> {
  const flow = await startFlow();
  flow.acceptConsent();
  render(ShellWhenSignedIn, { flow });
  await flow.navigateTo('reports');
  // The history is a module of its own: the first visit waits for it.
  const list = await screen.findByRole('region', { name: 'Laudos emitidos' }, { timeout: 60_000 });
  await fireEvent.click(within(list).getByRole('button', { name: /^Tireoide/ }));
  await settle();
  renderer.documents[0]!.resolveOpen(1);
  renderer.documents[0]!.resolvePage(1);
  await settle();
  expect(screen.getByRole('img', { name: 'Página 1 do PDF' })).toBeInTheDocument();
  return flow;
}

describe('a copy open in the viewer when the session ends', () => {
  it.each([
    ['signing out', (flow: AppFlow) => flow.signOut()],
    [
      'a call refused for the session',
      async () => {
        shell.answer('get_me', () => new Rejection(UNAUTHORIZED_ERROR));
        await invokeCommand('get_me').catch(() => undefined);
      },
    ],
  ])('is released on %s', async (_way, end) => {
    const flow = await withCopyOpen();
    expect(discarded()).toEqual([]);

    await end(flow);
    await settle();
    expect(flow.phase).toBe('loggedOut');
    expect(screen.queryByRole('heading', { name: 'Conferir documento' })).toBeNull();
    expect(renderer.documents[0]!.destroy).toHaveBeenCalledOnce();
    expect(discarded()).toEqual([HANDLE]);
  });
});
