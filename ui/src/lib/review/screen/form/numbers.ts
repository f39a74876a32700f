import type { Field } from '$lib/schema/document';
import { formatNumberBr } from '$lib/format/number';
import { hasValue } from '$lib/schema/values';

// How typed text becomes a stored number and back. Decimals are typed and
// shown in the display unit (display_scale) with a decimal comma and stored in
// the field's unit.

type DecimalField = Pick<
  Field,
  'unit' | 'display_unit' | 'display_scale' | 'display_fraction_digits' | 'max_fraction_digits'
>;
type IntegerField = Pick<Field, 'integer_bounds'>;

/** A parsed text: the value, or the message that refuses it. */
export type Parsed = { value: number } | { invalid: string };

export const MSG_INCOMPLETE = 'Complete o valor numérico.';
export const MSG_NOT_NUMBER = 'Use somente um valor numérico válido.';
export const MSG_NOT_INTEGER = 'Use somente um número inteiro válido.';
export const MSG_NO_FRACTION = 'Use um número inteiro, sem casas decimais.';

export function outOfBoundsMessage([lowest, highest]: readonly [number, number]): string {
  return `Informe um valor entre ${lowest} e ${highest}.`;
}

function fractionLimitMessage(allowed: number): string {
  if (allowed === 0) return MSG_NO_FRACTION;
  if (allowed === 1) return 'Use no máximo 1 casa decimal.';
  return `Use no máximo ${allowed} casas decimais.`;
}

const DECIMAL_TEXT = /^-?\d+(?:\.(\d+))?$/;
const INTEGER_TEXT = /^-?\d+$/;

function scaleOf(field: DecimalField): number {
  return field.display_scale ?? 1;
}

/** Moves the decimal point by `places` on the number's decimal text, so 1.005 rounds as written. */
function shiftDecimal(value: number, places: number): number {
  const [mantissa, exponent = '0'] = String(value).split('e');
  return Number(`${mantissa}e${Number(exponent) + places}`);
}

function roundToDigits(value: number, digits: number): number {
  const magnitude = shiftDecimal(Math.round(shiftDecimal(Math.abs(value), digits)), -digits);
  return value < 0 ? -magnitude : magnitude;
}

function clampDigits(digits: number): number {
  return Math.min(20, Math.max(0, Math.trunc(digits)));
}

/** Text typed in a decimal field, in its display unit, to the stored value. */
export function parseDecimal(text: string, field: DecimalField): Parsed {
  const match = DECIMAL_TEXT.exec(text.replace(',', '.'));
  if (match === null) return { invalid: MSG_NOT_NUMBER };
  const allowed = field.display_scale != null ? field.display_fraction_digits : field.max_fraction_digits;
  if (allowed != null && (match[1]?.length ?? 0) > allowed) return { invalid: fractionLimitMessage(allowed) };
  const stored = Number(match[0]) * scaleOf(field);
  // Rounding moves the point by up to 20 places, which takes a number near the largest double past it.
  const rounded = Number.isFinite(stored)
    ? roundToDigits(stored, clampDigits(field.max_fraction_digits ?? 6))
    : NaN;
  if (!Number.isFinite(rounded)) return { invalid: MSG_NOT_NUMBER };
  return { value: rounded };
}

/** A stored decimal as the field shows it: display unit, decimal comma, no grouping. */
export function formatDecimal(field: DecimalField, value: number): string {
  const digits = clampDigits(field.display_fraction_digits ?? field.max_fraction_digits ?? 6);
  const shownUnit = field.display_unit ?? field.unit;
  return formatNumberBr(value / scaleOf(field), {
    minFractionDigits: shownUnit === 'mm' ? Math.min(2, digits) : 0,
    maxFractionDigits: digits,
    grouping: false,
  });
}

/** Text typed in a clinical integer field. */
export function parseInteger(text: string, field: IntegerField): Parsed {
  if (!INTEGER_TEXT.test(text)) return { invalid: MSG_NOT_NUMBER };
  const value = Number(text);
  // Beyond 2^53 the stored number would differ from the typed one.
  if (!Number.isSafeInteger(value)) return { invalid: MSG_NOT_NUMBER };
  return withinBounds(value, field);
}

/** Text typed in one input of the gestational-age pair. */
export function parseWholeNumber(text: string, field: IntegerField): Parsed {
  if (!INTEGER_TEXT.test(text)) return { invalid: MSG_NOT_INTEGER };
  const value = Number(text);
  if (!Number.isSafeInteger(value)) return { invalid: MSG_NOT_INTEGER };
  return withinBounds(value, field);
}

function withinBounds(value: number, field: IntegerField): Parsed {
  const bounds = field.integer_bounds;
  if (bounds != null && (value < bounds[0] || value > bounds[1]))
    return { invalid: outOfBoundsMessage(bounds) };
  return { value: value === 0 ? 0 : value };
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/**
 * The number a physician wrote, as the parsers read it: white space around it
 * (a no-break space copied from a report included) left out, and a trailing
 * unit that is the field's own ("73,2 mm" in a millimetre field).
 */
export function numberWritten(text: string, field: Pick<Field, 'unit' | 'display_unit'>): string {
  const bare = text.trim();
  const unit = field.display_unit ?? field.unit;
  if (!unit) return bare;
  const number = new RegExp(`^(.*?)\\s*${escapeRegExp(unit)}$`, 'iu').exec(bare)?.[1] ?? '';
  return number === '' ? bare : number;
}

/** A text that a number is still being typed into: "-" alone, or ending in a separator. */
export function isIncompleteNumber(text: string): boolean {
  return text === '-' || text.endsWith('.') || text.endsWith(',');
}

/**
 * What an input of a decimal or integer field means: no value (blank), a
 * value, or a refusal with its message.
 */
export function readNumericText(text: string, field: Field): { value: number | null } | { invalid: string } {
  const written = numberWritten(text, field);
  if (written === '') return { value: null };
  if (isIncompleteNumber(written)) return { invalid: MSG_INCOMPLETE };
  return field.input === 'decimal' ? parseDecimal(written, field) : parseInteger(written, field);
}

/**
 * The text of a one-line input or text area that is not being edited. A value
 * of the wrong kind (a read text in a number field) is shown as it stands.
 */
export function inputText(field: Field, value: unknown): string {
  if (!hasValue(value)) return '';
  if (typeof value === 'number')
    return field.input === 'decimal' ? formatDecimal(field, value) : String(value);
  if (typeof value === 'string') return value;
  if (typeof value === 'boolean') return String(value);
  return JSON.stringify(value) ?? '';
}
