// Moments are shown in São Paulo time whatever the machine's zone: the reports are Brazilian.
const saoPauloDateTime = new Intl.DateTimeFormat('pt-BR', {
  dateStyle: 'medium',
  timeStyle: 'short',
  timeZone: 'America/Sao_Paulo',
});

/** An ISO 8601 moment as "16 de dez. de 2026, 01:07"; null for a text that is no moment. */
export function formatDateTimeBr(iso: string): string | null {
  const moment = new Date(iso);
  return Number.isNaN(moment.getTime()) ? null : saoPauloDateTime.format(moment);
}
