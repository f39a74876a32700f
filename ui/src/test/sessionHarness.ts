import { vi } from 'vitest';
import type { StagedFileView } from '$lib/host/records/files';
import type { RecalculationResult, WorksheetResult } from '$lib/host/records/worksheet';
import type { ValidationIssue, ValidationResult } from '$lib/host/records/validation';
import { ReviewSession } from '../lib/review/session/session';
import type { ReviewSeed, ReviewServices, ReviewSnapshot } from '../lib/review/model/types';
import { controlledServices } from './controlled';
import { settle } from './deferred';

// Answered by the test; the discards only record what they were given.
const CONTROLLED = [
  'recalculate',
  'validate',
  'resolvePatient',
  'pickAdditional',
  'processAdditional',
  'builderMeasurements',
  'generate',
] as const;

export function fakeServices() {
  const discarded: string[] = [];
  const discardedPdfs: string[] = [];
  const controlled = controlledServices<Pick<ReviewServices, (typeof CONTROLLED)[number]>>(CONTROLLED);
  const fakes = { ...controlled.fakes, discarded, discardedPdfs };
  const services: ReviewServices = {
    ...controlled.services,
    discardAdditional: async (id) => {
      discarded.push(id);
    },
    discardIssued: async (handle) => {
      discardedPdfs.push(handle);
    },
  };
  return { fakes, services };
}

export function openSession(seed: ReviewSeed) {
  const { fakes, services } = fakeServices();
  const published: ReviewSnapshot[] = [];
  const session = new ReviewSession(seed, services, (snapshot) => published.push(snapshot));
  return {
    session,
    fakes,
    published,
    latest(): ReviewSnapshot {
      const snapshot = published.at(-1);
      if (snapshot === undefined) throw new Error('nothing published');
      return snapshot;
    },
  };
}

export type OpenSession = ReturnType<typeof openSession>;
export type FakeReviewServices = ReturnType<typeof fakeServices>['fakes'];

export function ready(
  context: Record<string, unknown> = {},
  fmf: Record<string, unknown> = { ok: true },
): RecalculationResult {
  return { context, fmf, calculation_status: { code: 'ready' } };
}

export function validation(ready: boolean, issues: ValidationIssue[] = []): ValidationResult {
  return { ready, issues };
}

export function issue(field: string, message = 'Preencha o campo.'): ValidationIssue {
  return {
    severity: 'error',
    field,
    message,
    source_id: 's',
    obligation_level: 'required',
    applicability: 'always',
    policy: 'p',
    target: { route: 'review', field_keys: [field] },
  };
}

/** Answers the waiting recalculation with current results, then its requirement check. */
export async function answerCalculation(
  fakes: FakeReviewServices,
  check: ValidationResult = validation(false),
): Promise<void> {
  fakes.recalculate.last().resolve(ready());
  await settle();
  fakes.validate.last().resolve(check);
  await settle();
}

/**
 * Bootstraps the session and answers its first calculation and requirement
 * check, so that the review starts with current results.
 */
export async function bootstrapped(open: OpenSession): Promise<OpenSession> {
  open.session.bootstrapIfNeeded();
  await vi.advanceTimersByTimeAsync(0);
  await answerCalculation(open.fakes);
  return open;
}

export function stagedPdf(id: string, outputBytes = 1000): StagedFileView {
  return {
    id,
    fileName: `${id}.pdf`,
    outputBytes,
    kind: 'pdf',
    width: null,
    height: null,
    pageCount: 1,
    previewDataUrl: null,
  };
}

export function worksheet(
  extracted: Record<string, unknown>,
  proof = 'proof',
  context: Record<string, unknown> = {},
): WorksheetResult {
  return { context, extracted, extraction_proof: proof, fmf: null, calculation_status: { code: 'ready' } };
}
