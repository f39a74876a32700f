// The PDF renderer gets ready while the signed-in shell is on screen, not before it and not
// after the shell has gone.
import { render } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadPdfRenderer } from '$lib/pdf/pdfjs';
import { fakeRenderer } from '../../test/fakePdfRenderer';
import { shellForEachTest, startFlow } from '../../test/shellPerTest';
import AppShell, { RENDERER_WARM_UP_DELAY_MS } from './AppShell.svelte';

vi.mock('$lib/pdf/pdfjs', () => ({ loadPdfRenderer: vi.fn() }));

shellForEachTest();
let renderer: ReturnType<typeof fakeRenderer>;

beforeEach(() => {
  renderer = fakeRenderer();
  vi.mocked(loadPdfRenderer).mockReset().mockResolvedValue(renderer);
});

afterEach(() => vi.useRealTimers());

async function mountShell() {
  const flow = await startFlow();
  flow.acceptConsent();
  // Only the shell's own timer is faked: the flow above has already settled.
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  return render(AppShell, { flow, profile: flow.profile! });
}

describe('the PDF renderer warm-up', () => {
  it('loads the renderer and warms it once the shell has settled, not before', async () => {
    await mountShell();
    await vi.advanceTimersByTimeAsync(RENDERER_WARM_UP_DELAY_MS - 1);
    expect(loadPdfRenderer).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(loadPdfRenderer).toHaveBeenCalledOnce();
    await vi.waitFor(() => expect(renderer.warm).toHaveBeenCalledOnce());
  });

  it('does nothing when the shell goes before it settles, and a renderer that cannot load stays quiet', async () => {
    const { unmount } = await mountShell();
    unmount();
    await vi.advanceTimersByTimeAsync(RENDERER_WARM_UP_DELAY_MS);
    expect(loadPdfRenderer).not.toHaveBeenCalled();

    // Vitest fails the run on an unhandled rejection, as the page would log one.
    vi.mocked(loadPdfRenderer).mockRejectedValue(new TypeError('Importing a module script failed.'));
    vi.useRealTimers();
    await mountShell();
    await vi.advanceTimersByTimeAsync(RENDERER_WARM_UP_DELAY_MS);
    expect(loadPdfRenderer).toHaveBeenCalledOnce();
  });
});
