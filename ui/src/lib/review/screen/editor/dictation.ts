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
