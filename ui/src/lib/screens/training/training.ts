import type { TrainingState } from '$lib/host/records/training';

export const TRAINING_STATUS_LABELS: Readonly<Record<string, string>> = {
  queued: 'Na fila',
  processing: 'Analisando',
  incorporated: 'Incorporada',
  redundant: 'Sem novidades',
  review: 'Revisar',
  failed: 'Não processada',
};

/** The label of a sample's status; empty for a status this version does not know. */
export function trainingStatusLabel(status: string): string {
  return Object.hasOwn(TRAINING_STATUS_LABELS, status) ? TRAINING_STATUS_LABELS[status]! : '';
}

export function contributionPurposeLabel(purpose: string): string {
  if (purpose === 'capture') return 'Leitura dos dados';
  if (purpose === 'writing') return 'Redação';
  return 'Apresentação';
}

/** Whether some sample still waits for, or is in, the service's analysis. */
export function hasPendingSamples(state: TrainingState): boolean {
  return state.samples.some((sample) => sample.status === 'queued' || sample.status === 'processing');
}

export const TRAINING_POLL_MS = 2000;
