import { commandErrorMessage, isCommandError } from '$lib/host/errors';
import { MISSING_REQUIRED_FIELDS, readMissingFieldIssues } from '$lib/host/missingFields';
import type { ValidationIssue } from '$lib/host/records/validation';

export const STALE_VALIDATION_MESSAGE =
  'A conferência desta revisão não está mais vigente. Volte e confira novamente.';
export const UNREADABLE_REFUSAL_MESSAGE =
  'O servidor recusou a emissão com uma resposta incompatível. Confira os dados novamente.';
/**
 * Kept after a request that got no answer, or only a gateway's or a failing
 * server's status: it may have reached the service and issued and charged the
 * report, so generating again blindly could charge twice.
 */
export const UNCONFIRMED_EMISSION_MESSAGE =
  'Não foi possível confirmar a emissão com o Quillora: o laudo pode já ter sido emitido e cobrado. Confira o “Histórico” antes de gerar novamente.';

/**
 * Added to the service's refusal when the id it refused was kept from an
 * attempt whose outcome was unknown: the refusal proves that attempt issued.
 */
export const EARLIER_ATTEMPT_ISSUED_MESSAGE =
  'A tentativa anterior emitiu o laudo: confira-o no “Histórico”.';

/** What the session is told after a refused emission. */
export type EmissionSessionStep =
  | { kind: 'conflict' }
  | { kind: 'rejected'; issues: ValidationIssue[] }
  | { kind: 'failed' }
  /** The report may have been issued: the id must outlive edits. */
  | { kind: 'unconfirmed' };

export interface EmissionOutcome {
  session: EmissionSessionStep;
  notice: string | null;
  keptNotice: string | null;
  creditsNotice: string | null;
  focusFirstIssue: boolean;
}

/**
 * A 5xx that the service did not explain (the host's own "server_error"): a
 * proxy's time-out or a crash, possibly after the report was issued.
 */
function isUnexplainedServerFailure(failure: unknown): boolean {
  return (
    isCommandError(failure) &&
    failure.code === 'server_error' &&
    typeof failure.status === 'number' &&
    failure.status >= 500
  );
}

/**
 * How the screen answers a failed emission, given the notice kept from earlier
 * attempts and whether the id sent was pinned by one of unknown outcome.
 */
export function emissionFailureOutcome(
  failure: unknown,
  keptNotice: string | null,
  pinned = false,
): EmissionOutcome {
  const code = isCommandError(failure) ? failure.code : null;
  const message = commandErrorMessage(failure);
  const plain = { keptNotice, creditsNotice: null, focusFirstIssue: false };
  const unconfirmed: EmissionOutcome = {
    ...plain,
    session: { kind: 'unconfirmed' },
    notice: UNCONFIRMED_EMISSION_MESSAGE,
    keptNotice: UNCONFIRMED_EMISSION_MESSAGE,
  };
  switch (code) {
    case 'emission_conflict':
      return {
        ...plain,
        session: { kind: 'conflict' },
        notice: pinned ? `${message} ${EARLIER_ATTEMPT_ISSUED_MESSAGE}` : message,
      };
    case MISSING_REQUIRED_FIELDS: {
      const issues = readMissingFieldIssues(failure);
      return {
        ...plain,
        session: { kind: 'rejected', issues: issues ?? [] },
        notice: issues === null ? UNREADABLE_REFUSAL_MESSAGE : message,
        focusFirstIssue: true,
      };
    }
    case 'bad_request':
      return { ...plain, session: { kind: 'rejected', issues: [] }, notice: message };
    case 'insufficient_credits':
      return { ...plain, session: { kind: 'failed' }, notice: keptNotice, creditsNotice: message };
    case 'report_issued_but_unavailable':
      return { ...plain, session: { kind: 'unconfirmed' }, notice: message, keptNotice: message };
    case 'network_error':
      return unconfirmed;
    default:
      if (isUnexplainedServerFailure(failure)) return unconfirmed;
      return { ...plain, session: { kind: 'failed' }, notice: message };
  }
}
