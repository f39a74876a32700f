// What a row of the history shows of an issued report.
import { formatDateTimeBr } from '$lib/format';
import type { ReportHistoryEntry } from '$lib/host/records/reports';

/** The name of a rectification kind as the physician knows it. */
export function rectificationKindLabel(kind: string): string {
  switch (kind) {
    case 'adendo':
      return 'Adendo';
    case 'correcao':
      return 'Correção';
    case 'retratacao':
      return 'Retratação';
    default:
      return 'Retificação';
  }
}

/** "{IG} · {data}", and " · " with the rectification's name when the entry is one. */
export function entryDetails(entry: ReportHistoryEntry): string {
  const issuedAt = entry.created_at === null ? null : formatDateTimeBr(entry.created_at);
  const parts = [entry.ga_display ?? 'IG não informada', issuedAt ?? 'Data indisponível'];
  if (entry.rectification) parts.push(rectificationKindLabel(entry.rectification));
  return parts.join(' · ');
}
