import { vi } from 'vitest';
import type { StagedFileView } from '$lib/host/records/files';
import type { RecalculationResult, WorksheetResult } from '$lib/host/records/worksheet';
import type { ValidationIssue, ValidationResult } from '$lib/host/records/validation';
import { ReviewSession } from '../lib/review/session';
import type { ReviewSeed, ReviewServices, ReviewSnapshot } from '../lib/review/types';

interface Call<A extends unknown[], R> {
  args: A;
  resolve(value: R): void;
  reject(failure: unknown): void;
}

/** A service whose every call waits until the test answers it. */
export interface Controlled<A extends unknown[], R> {
  fn: (...args: A) => Promise<R>;
  calls: Call<A, R>[];
  /** The newest call not yet answered. */
  last(): Call<A, R>;
}

function controlled<A extends unknown[], R>(): Controlled<A, R> {
  const calls: Call<A, R>[] = [];
  return {
    calls,
    fn: (...args: A) => new Promise<R>((resolve, reject) => calls.push({ args, resolve, reject })),
    last() {
      const call = calls.at(-1);
      if (call === undefined) throw new Error('no call yet');
      return call;
    },
  };
}

type Args<K extends keyof ReviewServices> = Parameters<ReviewServices[K]>;
type Reply<K extends keyof ReviewServices> = Awaited<ReturnType<ReviewServices[K]>>;

export function fakeServices() {
  const discarded: string[] = [];
  const discardedPdfs: string[] = [];
  const fakes = {
    recalculate: controlled<Args<'recalculate'>, Reply<'recalculate'>>(),
    validate: controlled<Args<'validate'>, Reply<'validate'>>(),
    resolvePatient: controlled<Args<'resolvePatient'>, Reply<'resolvePatient'>>(),
    pickAdditional: controlled<Args<'pickAdditional'>, Reply<'pickAdditional'>>(),
    processAdditional: controlled<Args<'processAdditional'>, Reply<'processAdditional'>>(),
    builderMeasurements: controlled<Args<'builderMeasurements'>, Reply<'builderMeasurements'>>(),
    generate: controlled<Args<'generate'>, Reply<'generate'>>(),
    discarded,
    discardedPdfs,
  };
  const services: ReviewServices = {
    recalculate: fakes.recalculate.fn,
    validate: fakes.validate.fn,
    resolvePatient: fakes.resolvePatient.fn,
    pickAdditional: fakes.pickAdditional.fn,
    processAdditional: fakes.processAdditional.fn,
    builderMeasurements: fakes.builderMeasurements.fn,
    generate: fakes.generate.fn,
    discardAdditional: async (id) => {
      discarded.push(id);
    },
    discardIssued: async (handle) => {
      discardedPdfs.push(handle);
    },
  };
  return { fakes, services };
}

/** Lets pending promise callbacks run (fake timers are in use). */
export async function settle(): Promise<void> {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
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

/**
 * Bootstraps the session and answers its first calculation and requirement
 * check, so that the review starts with current results.
 */
export async function bootstrapped(open: OpenSession): Promise<OpenSession> {
  open.session.bootstrapIfNeeded();
  await vi.advanceTimersByTimeAsync(0);
  open.fakes.recalculate.last().resolve(ready());
  await settle();
  open.fakes.validate.last().resolve(validation(false));
  await settle();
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
