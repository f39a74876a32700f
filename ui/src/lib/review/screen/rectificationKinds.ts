import { RECTIFICATION_KINDS, type RectificationKind } from '../types';

const LABELS: Record<RectificationKind, string> = {
  adendo: 'Adendo',
  correcao: 'Correção',
  retratacao: 'Retratação',
};

/** The name of a rectification's kind; one this version does not know is still a rectification. */
export function rectificationKindLabel(kind: unknown): string {
  return (RECTIFICATION_KINDS as readonly unknown[]).includes(kind) ? LABELS[kind as RectificationKind] : 'Retificação';
}
