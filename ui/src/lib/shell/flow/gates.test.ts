// The consent and profile gates in front of an open review: the review is kept, not rebuilt
// from its seed, and the physician comes back to the settings once the gate is passed.
import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MeProfile } from '$lib/host/records/profile';
import { ReviewFlow } from '$lib/review/screen/reviewFlow.svelte';
import { manualDraft } from '../../../test/manualDraft';
import { sampleProfile } from '../../../test/profiles';
import { shellForEachTest } from '../../../test/shellPerTest';
import App from '../../../App.svelte';
import { AppFlow } from './appFlow.svelte';

const shell = shellForEachTest();

beforeEach(() => {
  shell.answer('discard_worksheet_file', () => null);
});

afterEach(() => {
  vi.restoreAllMocks();
});

/** A save of the physician's data answered with `profile`. */
function saved(flow: AppFlow, profile: unknown): void {
  void flow.records.saveProfile(flow.lifetime, async () => MeProfile.parse(profile));
}

/** Signed in past the consent, a review open, the physician on "Perfil". */
async function reviewOpenOnSettings(): Promise<AppFlow> {
  const flow = new AppFlow();
  render(App, { flow });
  await fireEvent.click(
    await screen.findByRole('button', { name: 'Autorizar envio à IA e continuar' }, { timeout: 60_000 }),
  );
  await flow.navigateTo('newReport');
  flow.review.openNewReport(manualDraft());
  await vi.waitFor(() => expect(ReviewFlow.prototype.start).toHaveBeenCalledOnce(), { timeout: 60_000 });
  await flow.navigateTo('settings');
  return flow;
}

describe('a gate in front of an open review', () => {
  it.each([
    [
      'revoking the AI-data consent',
      'Autorizar envio à IA e continuar',
      (flow: AppFlow) => flow.revokeConsent(),
      null,
    ],
    [
      'a profile left incomplete',
      null,
      (flow: AppFlow) => saved(flow, sampleProfile({ crm: null })),
      (flow: AppFlow) => saved(flow, sampleProfile()),
    ],
  ])(
    'keeps the review through %s and returns to the settings',
    async (_gate, acceptButton, close, pass) => {
      vi.spyOn(ReviewFlow.prototype, 'start');
      const dispose = vi.spyOn(ReviewFlow.prototype, 'dispose');
      const flow = await reviewOpenOnSettings();
      const seed = flow.review.reviewSeed;

      close(flow);
      await vi.waitFor(
        () => expect(screen.queryByRole('complementary', { name: 'Menu do Quillora' })).toBeNull(),
        {
          timeout: 60_000,
        },
      );
      expect(flow.screen).not.toBe('shell');

      if (acceptButton !== null) await fireEvent.click(screen.getByRole('button', { name: acceptButton }));
      pass?.(flow);
      await vi.waitFor(
        () => expect(screen.getByRole('complementary', { name: 'Menu do Quillora' })).toBeVisible(),
        {
          timeout: 60_000,
        },
      );
      expect(flow.route).toBe('settings');
      expect(flow.review.reviewSeed).toBe(seed);
      expect(dispose).not.toHaveBeenCalled();
      expect(ReviewFlow.prototype.start).toHaveBeenCalledOnce();
    },
    180_000,
  );
});

describe('the error screen in front of an open review', () => {
  it('takes the review away for good: its retry never mounts the review again', async () => {
    vi.spyOn(ReviewFlow.prototype, 'start');
    const dispose = vi.spyOn(ReviewFlow.prototype, 'dispose');
    const flow = await reviewOpenOnSettings();
    // However the page gets there, the error screen unmounts the shell and the review in it.
    flow.bootError = 'Não foi possível carregar.';
    flow.phase = 'error';
    await vi.waitFor(() => expect(dispose).toHaveBeenCalledOnce(), { timeout: 60_000 });
    expect(flow.reviewOpen).toBe(false);

    await fireEvent.click(screen.getByRole('button', { name: 'Tentar novamente' }));
    await screen.findByRole('button', { name: 'Autorizar envio à IA e continuar' }, { timeout: 60_000 });
    expect(flow.reviewOpen).toBe(false);
    expect(ReviewFlow.prototype.start).toHaveBeenCalledOnce();
  }, 180_000);
});
