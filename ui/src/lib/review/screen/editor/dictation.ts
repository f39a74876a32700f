export type DictationPhase =
  'idle' | 'connecting' | 'listening' | 'processing' | 'transcribing' | 'editing' | 'formatting';

export const DICTATION_PHASE_LABELS: Partial<Record<DictationPhase, string>> = {
  processing: 'Processando fala…',
  connecting: 'Conectando o serviço de voz…',
  transcribing: 'Concluindo a transcrição…',
  editing: 'Aplicando suas alterações…',
  formatting: 'Organizando o laudo…',
};

/** The host's code for a report past what one dictation message carries. */
export const DICTATION_REPORT_TOO_LONG = 'dictation_report_too_long';

export const DICTATION_INTERRUPTED =
  'O ditado foi interrompido. O texto confirmado foi preservado. Toque no microfone para retomar.';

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
