import {
  BAD_REQUEST,
  commandErrorMessage,
  EMISSION_CONFLICT,
  INSUFFICIENT_CREDITS,
  isCommandError,
  MISSING_REQUIRED_FIELDS,
  plainlyRefused,
  REPORT_ISSUED_BUT_UNAVAILABLE,
} from '$lib/host/errors';
import { readMissingFieldIssues } from '$lib/host/missingFields';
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
 * Kept after the service refused other data under an id that an attempt of
 * unknown outcome had used: that attempt issued and charged the report.
 */
export const ISSUED_EARLIER_MESSAGE =
  'Este laudo já foi emitido e cobrado numa tentativa anterior que não pôde ser confirmada. Ele está no “Histórico”, onde pode ser aberto, salvo ou retificado. Emitir de novo a partir desta conferência gera outro laudo, cobrado outra vez.';

/** What the session is told after a failed emission. */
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
  if (!plainlyRefused(failure)) {
    if (code === REPORT_ISSUED_BUT_UNAVAILABLE) {
      return { ...plain, session: { kind: 'unconfirmed' }, notice: message, keptNotice: message };
    }
    return unconfirmed;
  }
  switch (code) {
    case EMISSION_CONFLICT:
      if (pinned) {
        return {
          ...plain,
          session: { kind: 'conflict' },
          notice: ISSUED_EARLIER_MESSAGE,
          keptNotice: ISSUED_EARLIER_MESSAGE,
        };
      }
      return { ...plain, session: { kind: 'conflict' }, notice: message };
    case MISSING_REQUIRED_FIELDS: {
      const issues = readMissingFieldIssues(failure);
      return {
        ...plain,
        session: { kind: 'rejected', issues: issues ?? [] },
        notice: issues === null ? UNREADABLE_REFUSAL_MESSAGE : message,
        focusFirstIssue: true,
      };
    }
    case BAD_REQUEST:
      return { ...plain, session: { kind: 'rejected', issues: [] }, notice: message };
    case INSUFFICIENT_CREDITS:
      return { ...plain, session: { kind: 'failed' }, notice: keptNotice, creditsNotice: message };
    default:
      return { ...plain, session: { kind: 'failed' }, notice: message };
  }
}

/** The question before a review whose report the service proved issued is issued again. */
export const ISSUE_AGAIN_QUESTION = {
  title: 'Emitir outro laudo?',
  description:
    'O laudo desta conferência já foi emitido e cobrado, e está no “Histórico”. Se continuar, o Quillora emitirá outro laudo com os dados atuais, e essa nova emissão será cobrada novamente. Para corrigir o laudo já emitido, retifique-o a partir do “Histórico”.',
  cancelLabel: 'Não emitir',
  confirmLabel: 'Emitir e cobrar novamente',
} as const;
