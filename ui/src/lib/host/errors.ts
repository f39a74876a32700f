/** The error of every host command, passed to the screens unchanged. */
export interface CommandError {
  code: string;
  message: string;
  status?: number;
  issues?: unknown;
}

import {
  BAD_REQUEST,
  INVALID_REQUEST,
  INVALID_SERVER_RESPONSE,
  NATIVE_ERROR,
  NATIVE_HOST_UNAVAILABLE,
  REPORT_ISSUED_BUT_UNAVAILABLE,
} from './errorCodes';

export * from './errorCodes';

const BRIDGE_MESSAGES = {
  [NATIVE_HOST_UNAVAILABLE]: 'Abra esta interface pelo aplicativo Quillora Desktop.',
  [NATIVE_ERROR]: 'O aplicativo não conseguiu concluir esta ação.',
  [INVALID_SERVER_RESPONSE]: 'O servidor devolveu uma resposta incompatível com esta versão do aplicativo.',
} as const;

/** Fallback for anything that is not a command error. */
export const GENERIC_FAILURE_MESSAGE = 'Não foi possível concluir esta ação.';

/** A fresh error of one of the bridge's own codes. */
export function bridgeError(code: keyof typeof BRIDGE_MESSAGES): CommandError {
  return { code, message: BRIDGE_MESSAGES[code] };
}

/**
 * The host's text for a report issued, and maybe charged, whose PDF could not be kept; the
 * page says the same when it cannot read the host's answer to an emission.
 */
export const REPORT_ISSUED_BUT_UNAVAILABLE_MESSAGE =
  'O laudo foi emitido e pode ter sido cobrado, mas o PDF não pôde ser aberto. Não gere novamente: recupere a cópia no Histórico.';

/** A fresh error of an issued report whose PDF the page cannot have. */
export function issuedButUnavailable(): CommandError {
  return { code: REPORT_ISSUED_BUT_UNAVAILABLE, message: REPORT_ISSUED_BUT_UNAVAILABLE_MESSAGE };
}

export function isCommandError(value: unknown): value is CommandError {
  if (typeof value !== 'object' || value === null) return false;
  const candidate = value as Record<string, unknown>;
  return typeof candidate.code === 'string' && typeof candidate.message === 'string';
}

/** The text every screen shows for a failure. */
export function commandErrorMessage(failure: unknown): string {
  return isCommandError(failure) ? failure.message : GENERIC_FAILURE_MESSAGE;
}

/**
 * Codes the host answers, without a status, when it refused a call
 * before sending anything (the report context, the pairs of the input, a body
 * it could not write), and the bridge's own when there is no host at all.
 */
export const REFUSED_BEFORE_SENDING: ReadonlySet<string> = new Set([
  BAD_REQUEST,
  INVALID_REQUEST,
  NATIVE_HOST_UNAVAILABLE,
]);

/**
 * The service, or the host before sending, plainly refused a call: a
 * reply with a 4xx status other than 408, or a refusal raised before the
 * request left. Anything else (any 5xx whatever its body, a 408, a failure
 * without a reply, the host's internal error, an unusable reply) may have
 * acted (issued and charged a report, saved a record).
 */
export function plainlyRefused(failure: unknown): boolean {
  if (!isCommandError(failure)) return false;
  const status = failure.status;
  if (typeof status === 'number') return status >= 400 && status <= 499 && status !== 408;
  return REFUSED_BEFORE_SENDING.has(failure.code);
}
