// An emission still running when its review is closed (the sidebar stays usable during
// "Gerando…"): whatever the service answers belongs to no open review.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Lifetime } from '$lib/lifetime';
import { compiledSchema } from '../../../test/compiledSchema';
import { hostHarness } from '../../../test/hostHarness';
import { manualDraft } from '../../../test/manualDraft';
import { settle } from '../../../test/deferred';
import { rectificationOf } from '../../../test/reviewSeeds';
import { answerCalculation, fakeServices, validation } from '../../../test/sessionHarness';
import { ReviewFlow } from './reviewFlow.svelte';

const schema = compiledSchema();
const KIND = 'abdome_superior';
const HANDLE = '0f8fad5b-d9cb-469f-a165-70867728950e';
const ISSUED = {
  handle: HANDLE,
  url: `quillora-pdf://localhost/${HANDLE}`,
  reportId: 'f47ac10b-58cc-4372-a567-0e02b2c3d479',
  fileName: 'laudo-f47ac10b-58cc-4372-a567-0e02b2c3d479.pdf',
  chargedCents: 500,
  balanceCents: 4500,
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** A rectification's final review, its emission sent and not yet answered. */
async function emissionRunning(lifetime: Lifetime) {
  const { fakes, services } = fakeServices();
  const onemission = vi.fn();
  const onbalance = vi.fn();
  const seed = rectificationOf(KIND, {
    context: { report_kind: KIND },
    extracted: {},
    conclusionOverride: 'Fígado normal.',
  });
  const flow = new ReviewFlow({
    seed,
    schema,
    services,
    lifetime,
    nextEmissionID: () => 'emission-1',
    onback: vi.fn(),
    onbalance,
    onemission,
    onreference: vi.fn(),
    onattachments: vi.fn(),
    focusElement: async () => undefined,
  });
  flow.start();
  await vi.advanceTimersByTimeAsync(500);
  await answerCalculation(fakes);
  flow.setRectificationKind('correcao');
  const checking = flow.continueReview();
  await settle();
  fakes.validate.last().resolve(validation(true));
  await checking;
  void flow.emit();
  await settle();
  expect(fakes.generate.calls).toHaveLength(1);
  return { flow, fakes, onemission, onbalance };
}

describe('an emission answered after its review closed', () => {
  it.each([
    ['the review closed by the shell', (lifetime: Lifetime) => lifetime.end()],
    ['the review screen gone', (_: Lifetime, flow: ReviewFlow) => flow.dispose()],
  ])('issues nothing into the review open by then and releases the PDF (%s)', async (_way, close) => {
    const lifetime = new Lifetime();
    const { flow, fakes, onemission, onbalance } = await emissionRunning(lifetime);
    close(lifetime, flow);
    fakes.generate.last().resolve(ISSUED);
    await settle();
    expect(onemission.mock.calls).toEqual([['running']]);
    expect(onbalance).not.toHaveBeenCalled();
    expect(flow.issued).toBeNull();
    expect(fakes.discardedPdfs).toEqual([HANDLE]);
  });

  it('reports no balance for a failure that arrives after the review closed', async () => {
    const lifetime = new Lifetime();
    const { fakes, onbalance } = await emissionRunning(lifetime);
    lifetime.end();
    fakes.generate.last().reject({ code: 'network_error', message: 'Sem rede.' });
    await settle();
    expect(onbalance).not.toHaveBeenCalled();
    expect(fakes.discardedPdfs).toEqual([]);
  });
});

describe('the review host', () => {
  it('lets only the open review mark itself issued', () => {
    const { host } = hostHarness();
    const draft = manualDraft(KIND);
    host.openNewReport(draft);
    const first = host.reviewLifetime;
    host.openNewReport(draft);
    host.markEmission(first, 'issued');
    expect(host.reviewIssued).toBe(false);
    host.markEmission(host.reviewLifetime, 'issued');
    expect(host.reviewIssued).toBe(true);
  });
});
