const ISO_DATE_PREFIX = /^(\d{4})-(\d{2})-(\d{2})/;

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

export function daysInMonth(year: number, month: number): number {
  if (month === 2) return isLeapYear(year) ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

export interface CalendarDay {
  year: number;
  month: number;
  day: number;
}

function readIsoDatePrefix(text: string): CalendarDay | null {
  const match = ISO_DATE_PREFIX.exec(text);
  if (match === null) return null;
  const year = Number(match[1]);
  const month = Number(match[2]);
  const day = Number(match[3]);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return { year, month, day };
}

/** The day of exactly yyyy-mm-dd naming a real calendar day, else null. */
export function readIsoDate(text: unknown): CalendarDay | null {
  return typeof text === 'string' && text.length === 10 ? readIsoDatePrefix(text) : null;
}

/** True for exactly yyyy-mm-dd naming a real calendar day. */
export function isRealIsoDate(text: string): boolean {
  return readIsoDate(text) !== null;
}

/** dd/mm/yyyy for a text that begins with a real ISO date, else the fallback. */
export function formatIsoDateBr(text: unknown, fallback = 'Sem dado'): string {
  if (typeof text !== 'string') return fallback;
  const date = readIsoDatePrefix(text);
  if (date === null) return fallback;
  const [year, month, day] = text.slice(0, 10).split('-');
  return `${day}/${month}/${year}`;
}
