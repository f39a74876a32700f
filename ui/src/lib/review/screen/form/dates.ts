import { maskBrazilianDate, parseBrazilianDate } from '../patientText';

// A date field of the form is typed and shown as dd/mm/aaaa, whatever the
// computer's language: the engine's own date input follows the system's order.

export const DATE_PLACEHOLDER = 'dd/mm/aaaa';
export const MSG_DATE_INCOMPLETE = 'Complete a data: dd/mm/aaaa.';
export const MSG_DATE_INVALID = 'Informe uma data válida: dd/mm/aaaa.';
export const MSG_DATE_AFTER_TODAY = 'Informe uma data até hoje.';

const ISO = /^(\d{4})-(\d{2})-(\d{2})$/u;
const SEPARATED = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/u;

/** The text a date input shows for what was typed or pasted: "2024-02-01" and "1/2/2024" as 01/02/2024. */
export function typedDateText(raw: string): string {
  const bare = raw.trim();
  const iso = ISO.exec(bare);
  if (iso !== null) return `${iso[3]}/${iso[2]}/${iso[1]}`;
  const separated = SEPARATED.exec(bare);
  if (separated !== null)
    return `${separated[1]!.padStart(2, '0')}/${separated[2]!.padStart(2, '0')}/${separated[3]}`;
  return maskBrazilianDate(bare);
}

/** What a date input's text means: no value, an ISO day (no later than `latest`), or a refusal. */
export function readDateText(text: string, latest?: string): { value: string | null } | { invalid: string } {
  if (text === '') return { value: null };
  if (text.length < 10) return { invalid: MSG_DATE_INCOMPLETE };
  const iso = parseBrazilianDate(text);
  if (iso === null) return { invalid: MSG_DATE_INVALID };
  if (latest !== undefined && iso > latest) return { invalid: MSG_DATE_AFTER_TODAY };
  return { value: iso };
}
