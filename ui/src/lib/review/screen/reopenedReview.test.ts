import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { compiledSchema } from '../../../test/compiledSchema';
import { settle } from '../../../test/deferred';
import { newDocumentSeed, rectificationOf } from '../../../test/reviewSeeds';
import { answerCalculation, fakeServices, validation } from '../../../test/sessionHarness';
import { UNCONFIRMED_EMISSION_MESSAGE } from '../model/emissionOutcome';
import type { KeptReviewState } from '../model/keptReview';
import type { ReviewSeed } from '../model/types';
import { ReviewFlow } from './reviewFlow.svelte';

// A page whose web process ended keeps its review in the host's memory as JSON text; the new
// page reopens it from that text. Each case stops the first page at one moment and reopens.

const schema = compiledSchema();
const KIND = 'abdome_superior';
const ISSUED = {
  handle: '0f8fad5b-d9cb-469f-a165-70867728950e',
  url: 'quillora-pdf://localhost/0f8fad5b-d9cb-469f-a165-70867728950e',
  reportId: 'f47ac10b-58cc-4372-a567-0e02b2c3d479',
  fileName: 'laudo-f47ac10b-58cc-4372-a567-0e02b2c3d479.pdf',
  chargedCents: 500,
  balanceCents: 4500,
};

function writtenSeed(): ReviewSeed {
  return newDocumentSeed(KIND);
}

function rectificationSeed(): ReviewSeed {
  return rectificationOf(KIND, {
    context: { report_kind: KIND },
    extracted: { hepatometria_d_mm: 140 },
    conclusionOverride: 'Fígado normal.',
  });
}

function open(seed: ReviewSeed, kept: KeptReviewState | null = null, keepNow?: () => Promise<unknown>) {
  const { fakes, services } = fakeServices();
  const emissions: string[] = [];
  const flow = new ReviewFlow({
    seed,
    schema,
    services,
    kept,
    keepNow,
    nextEmissionID: () => `emission-${emissions.push('')}`,
    onback: vi.fn(),
    onbalance: vi.fn(),
    onemission: vi.fn(),
    onreference: vi.fn(),
    onattachments: vi.fn(),
    focusElement: async () => {},
    focusOnActivation: async () => {},
  });
  flow.start();
  const sent = () => ({
    recalculate: fakes.recalculate.calls.length,
    validate: fakes.validate.calls.length,
    generate: fakes.generate.calls.length,
  });
  return { flow, fakes, sent };
}

/** The page ended: what it kept, through the text the host holds. */
function keptThroughTheHost(flow: ReviewFlow): KeptReviewState {
  const state = flow.keptState();
  if (state === null) throw new Error('nothing kept');
  return JSON.parse(JSON.stringify(state)) as KeptReviewState;
}

async function firstResults(fakes: ReturnType<typeof fakeServices>['fakes']): Promise<void> {
  await vi.advanceTimersByTimeAsync(500);
  await answerCalculation(fakes);
}

/** A rectification classified and checked: its final review open. */
async function checked() {
  const first = open(rectificationSeed());
  await firstResults(first.fakes);
  first.flow.setRectificationKind('correcao');
  const running = first.flow.continueReview();
  await settle();
  first.fakes.validate.last().resolve(validation(true));
  await running;
  expect(first.flow.stage).toBe('final');
  return first;
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('a review reopened after its page ended', () => {
  it('comes back with the text typed, its patient step and its clinic, and sends nothing by itself', async () => {
    const first = open(writtenSeed());
    await firstResults(first.fakes);
    const clinic = first.flow.view.clinics[0]?.id ?? null;
    if (clinic !== null) first.flow.chooseClinic(clinic);
    first.flow.editConclusion('Fígado de dimensões normais.\nVesícula sem cálculos.');
    first.flow.typeName('Maria da Silva');
    void first.flow.reviewPatient([]);
    await firstResults(first.fakes);
    const kept = keptThroughTheHost(first.flow);
    expect(kept.snapshot.undoHistory).toEqual([]);

    const second = open(writtenSeed(), kept);
    await vi.advanceTimersByTimeAsync(1000);
    expect(second.sent()).toEqual({ recalculate: 0, validate: 0, generate: 0 });
    expect(second.flow.snapshot?.conclusionOverride).toBe(
      'Fígado de dimensões normais.\nVesícula sem cálculos.',
    );
    expect(second.flow.snapshot?.extracted).toEqual(first.flow.snapshot?.extracted);
    expect(second.flow.patientStep).toBe(true);
    expect(second.flow.stage).toBe(first.flow.stage);
    expect(second.flow.emissionStanding).toBe('none');
  });

  it('stopped during "Conferindo…" waits for no check and sends it only when asked again', async () => {
    const first = open(rectificationSeed());
    await firstResults(first.fakes);
    first.flow.setRectificationKind('correcao');
    void first.flow.continueReview();
    await settle();
    expect(first.flow.checking).toBe(true);
    const kept = keptThroughTheHost(first.flow);

    const second = open(rectificationSeed(), kept);
    await vi.advanceTimersByTimeAsync(1000);
    expect(second.flow.checking).toBe(false);
    expect(second.flow.stage).toBe('review');
    expect(second.flow.snapshot?.rectificationKind).toBe('correcao');
    expect(second.sent()).toEqual({ recalculate: 0, validate: 0, generate: 0 });
    const running = second.flow.continueReview();
    await settle();
    expect(second.sent().validate).toBe(1);
    second.fakes.validate.last().resolve(validation(true));
    await running;
    expect(second.flow.stage).toBe('final');
  });

  it('whose results were being calculated asks for them again, and only them', async () => {
    const first = open(writtenSeed());
    await vi.advanceTimersByTimeAsync(500);
    expect(first.sent().recalculate).toBe(1);
    const kept = keptThroughTheHost(first.flow);
    expect(kept.snapshot.lifecycle.calculation).toBe('pending');
    const second = open(writtenSeed(), kept);
    await vi.advanceTimersByTimeAsync(10);
    expect(second.sent()).toEqual({ recalculate: 1, validate: 0, generate: 0 });
  });

  it('stopped during "Emitindo" is of unknown outcome: the usual notice, and its id sent again', async () => {
    const first = await checked();
    void first.flow.emit();
    await settle();
    expect(first.flow.emissionStanding).toBe('running');
    const sentID = first.fakes.generate.last().args[0].emission_id;
    const kept = keptThroughTheHost(first.flow);

    const second = open(rectificationSeed(), kept);
    await vi.advanceTimersByTimeAsync(1000);
    expect(second.sent()).toEqual({ recalculate: 0, validate: 0, generate: 0 });
    expect(second.flow.emissionStanding).toBe('unknown');
    expect(second.flow.notice).toBe(UNCONFIRMED_EMISSION_MESSAGE);
    expect(second.flow.keptNotice).toBe(UNCONFIRMED_EMISSION_MESSAGE);
    expect(second.flow.stage).toBe('final');
    // Sent again, it carries the same id: the service answers with the report it issued.
    void second.flow.emit();
    await settle();
    expect(second.sent().generate).toBe(1);
    expect(second.fakes.generate.last().args[0].emission_id).toBe(sentID);
    second.fakes.generate.last().resolve(ISSUED);
    await settle();
    expect(second.flow.stage).toBe('issued');
  });

  it('sends its emission only once the copy that pins its id is kept', async () => {
    let kept: () => void = () => {};
    const first = open(rectificationSeed(), null, () => new Promise<void>((resolve) => (kept = resolve)));
    await firstResults(first.fakes);
    first.flow.setRectificationKind('correcao');
    const running = first.flow.continueReview();
    await settle();
    first.fakes.validate.last().resolve(validation(true));
    await running;
    void first.flow.emit();
    await settle();
    expect(first.flow.emissionStanding).toBe('running');
    expect(first.sent().generate).toBe(0);
    kept();
    await settle();
    expect(first.sent().generate).toBe(1);
  });

  it('whose report was issued shows the issued report again, with nothing sent', async () => {
    const first = await checked();
    void first.flow.emit();
    await settle();
    first.fakes.generate.last().resolve(ISSUED);
    await settle();
    expect(first.flow.stage).toBe('issued');
    const second = open(rectificationSeed(), keptThroughTheHost(first.flow));
    expect(second.flow.stage).toBe('issued');
    expect(second.flow.issued).toEqual(ISSUED);
    expect(second.flow.emissionStanding).toBe('issued');
    expect(second.sent()).toEqual({ recalculate: 0, validate: 0, generate: 0 });
  });
});
