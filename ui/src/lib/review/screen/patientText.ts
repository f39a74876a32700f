import { daysInMonth, formatCpf, readIsoDate, type CalendarDay } from '$lib/format';

/** dd/mm/yyyy as the digits are typed: at most 8 digits, a "/" once a digit follows it. */
export function maskBrazilianDate(text: string): string {
  const digits = text.replace(/\D/g, '').slice(0, 8);
  if (digits.length <= 2) return digits;
  if (digits.length <= 4) return `${digits.slice(0, 2)}/${digits.slice(2)}`;
  return `${digits.slice(0, 2)}/${digits.slice(2, 4)}/${digits.slice(4)}`;
}

const BRAZILIAN_DATE = /^(\d{2})\/(\d{2})\/(\d{4})$/;

/** The ISO date of a complete dd/mm/yyyy naming a real calendar day, else null. */
export function parseBrazilianDate(text: string): string | null {
  const match = BRAZILIAN_DATE.exec(text);
  if (match === null) return null;
  const [, day, month, year] = match as unknown as [string, string, string, string];
  const iso = `${year}-${month}-${day}`;
  return readIsoDate(iso) === null ? null : iso;
}

export function cpfOrDefault(value: unknown, fallback = 'não informado'): string {
  if (typeof value !== 'string') return fallback;
  return formatCpf(value) || fallback;
}

function compareDays(a: CalendarDay, b: CalendarDay): number {
  return a.year - b.year || a.month - b.month || a.day - b.day;
}

/** The day some months after a date, its day clamped to the length of the month reached. */
function addMonths(date: CalendarDay, months: number): CalendarDay {
  const index = date.month - 1 + months;
  const year = date.year + Math.floor(index / 12);
  const month = (index % 12) + 1;
  return { year, month, day: Math.min(date.day, daysInMonth(year, month)) };
}

/** Whole years and months from birth to a day: "1 ano e 3 meses"; null for dates that are not real or reversed. */
export function ageText(birth: unknown, at: unknown): string | null {
  const from = readIsoDate(birth);
  const to = readIsoDate(at);
  if (from === null || to === null || compareDays(from, to) > 0) return null;
  let years = to.year - from.year;
  while (years > 0 && compareDays(addMonths(from, years * 12), to) > 0) years -= 1;
  const anniversary = addMonths(from, years * 12);
  let months = 0;
  while (months < 11 && compareDays(addMonths(anniversary, months + 1), to) <= 0) months += 1;
  return `${years} ${years === 1 ? 'ano' : 'anos'} e ${months} ${months === 1 ? 'mês' : 'meses'}`;
}

export function firstNames(name: string): string {
  return name.trim().split(/\s+/).slice(0, 3).join(' ');
}

function itemText(value: unknown): string {
  if (value === null || value === undefined) return '';
  return typeof value === 'object' ? JSON.stringify(value) : String(value);
}

/** A read value as the incompatible-data dialog lists it. */
export function displayValue(value: unknown): string {
  if (value === null || value === undefined || value === '') return 'Sem dado';
  if (Array.isArray(value)) return value.map(itemText).join(' · ');
  return itemText(value);
}
