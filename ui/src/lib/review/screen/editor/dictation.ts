import { DICTATION_FAILED, DICTATION_REPORT_TOO_LONG, isCommandError } from '$lib/host/errors';

export type DictationPhase =
  'idle' | 'connecting' | 'listening' | 'processing' | 'transcribing' | 'editing' | 'formatting';

export const DICTATION_PHASE_LABELS: Partial<Record<DictationPhase, string>> = {
  processing: 'Processando fala…',
  connecting: 'Conectando o serviço de voz…',
  transcribing: 'Concluindo a transcrição…',
  editing: 'Aplicando suas alterações…',
  formatting: 'Organizando o laudo…',
};

export const DICTATION_INTERRUPTED =
  'O ditado foi interrompido. O texto confirmado foi preservado. Toque no microfone para retomar.';

/**
 * What the physician reads when a dictation fails: the host's own text for "dictation_failed"
 * (which says what failed when a touch of the microphone cannot mend it: the clinic's proxy,
 * the service's certificate, the computer's clock) and for a report too long to dictate in
 * (trying again could never work), the interruption's text for anything else.
 */
export function dictationFailureText(failure: unknown): string {
  if (!isCommandError(failure)) return DICTATION_INTERRUPTED;
  if (failure.code === DICTATION_REPORT_TOO_LONG) return failure.message;
  if (failure.code !== DICTATION_FAILED) return DICTATION_INTERRUPTED;
  return failure.message.trim() === '' ? DICTATION_INTERRUPTED : failure.message;
}

/**
 * A mark on the page's performance timeline as each live text of a dictation arrives (what was
 * said so far, for the dialog or the paper): the window's figure of how soon it is painted reads
 * it. Only the latest is kept.
 */
export const DICTATION_TEXT_MARK = 'dictation-text-arrived';

export function markDictationText(): void {
  performance.clearMarks(DICTATION_TEXT_MARK);
  performance.mark(DICTATION_TEXT_MARK);
}
