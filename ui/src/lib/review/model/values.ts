import type { DerivedValue } from '$lib/host/records/worksheet';
import { hasValue, normalizeBlank, valueOf } from '$lib/schema/values';
import { DATING_SOURCE_KEY, EXTRACTED_CONTEXT_KEYS, GA_DAYS_KEY, GA_WEEKS_KEY } from './constants';

/** Clinical values or a report context: key to JSON value. */
export type ValueMap = Record<string, unknown>;

/** JSON text with the keys of every object sorted, so equal maps compare equal whatever their key order. */
export function canonicalJson(value: unknown): string | undefined {
  return JSON.stringify(value, (_key, item: unknown) => {
    if (typeof item !== 'object' || item === null || Array.isArray(item)) return item;
    const sorted: ValueMap = {};
    for (const key of Object.keys(item).sort()) sorted[key] = (item as ValueMap)[key];
    return sorted;
  });
}

export function sameJson(a: unknown, b: unknown): boolean {
  return canonicalJson(a) === canonicalJson(b);
}

/** Every key of either map whose value differs; a missing key counts as no value. */
export function changedKeys(before: ValueMap, after: ValueMap): string[] {
  const keys = new Set([...Object.keys(before), ...Object.keys(after)]);
  return [...keys].filter((key) => !sameJson(valueOf(before, key), valueOf(after, key)));
}

export function isPlainMap(value: unknown): value is ValueMap {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The trimmed text, or null for anything blank or not a text. */
export function trimOrNull(text: unknown): string | null {
  if (typeof text !== 'string') return null;
  const trimmed = text.trim();
  return trimmed === '' ? null : trimmed;
}

/**
 * The dating source decides which gestational age stands: dated by a previous
 * ultrasound the typed age goes, informed the previous exam's data goes.
 */
function isInteger(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value);
}

/**
 * The gestational age the context brings (the service's reading, or the patient's earlier
 * exam) fills the review's weeks and days only where neither holds a value, and only as a
 * whole pair: one half taken alone would date the exam wrong. The keys it fills are defaulted.
 */
export function defaultGestationalAge(values: ValueMap, context: ValueMap, defaulted: Set<string>): void {
  const weeks = valueOf(context, 'ga_weeks');
  const days = valueOf(context, 'ga_days');
  if (hasValue(valueOf(values, GA_WEEKS_KEY)) || hasValue(valueOf(values, GA_DAYS_KEY))) return;
  if (!isInteger(weeks) || !isInteger(days)) return;
  values[GA_WEEKS_KEY] = weeks;
  values[GA_DAYS_KEY] = days;
  defaulted.add(GA_WEEKS_KEY);
  defaulted.add(GA_DAYS_KEY);
}

export function applyDatingSource(values: ValueMap): ValueMap {
  const result = { ...values };
  const source = valueOf(values, DATING_SOURCE_KEY);
  if (source === 'previous_ultrasound') {
    delete result[GA_WEEKS_KEY];
    delete result[GA_DAYS_KEY];
  } else if (source === 'informed') {
    delete result.dating_ultrasound_date_iso;
    delete result.dating_ultrasound_ga_weeks;
    delete result.dating_ultrasound_ga_days;
  }
  return result;
}

/** A copy with the key set, or removed when the value is blank; then the dating-source rule. */
export function setExtractedValue(values: ValueMap, key: string, value: unknown): ValueMap {
  const result = { ...values };
  if (normalizeBlank(value) === undefined) delete result[key];
  else result[key] = value;
  return applyDatingSource(result);
}

/** The context with the identity and dating keys following the clinical values. */
export function syncContextFromExtracted(context: ValueMap, values: ValueMap): ValueMap {
  const result = { ...context };
  for (const [clinicalKey, contextKey] of Object.entries(EXTRACTED_CONTEXT_KEYS)) {
    const value = valueOf(values, clinicalKey);
    if (hasValue(value)) result[contextKey] = value;
    else delete result[contextKey];
  }
  return result;
}

/**
 * What a new reading adds to the previous one. A changed source document body
 * means another document was read, so the whole reading counts as new.
 */
export function diffExtracted(reading: ValueMap, previous: ValueMap): ValueMap {
  const differing: ValueMap = {};
  for (const [key, value] of Object.entries(reading)) {
    if (!sameJson(value, valueOf(previous, key))) differing[key] = value;
  }
  const body = valueOf(differing, 'source_document_body');
  if (body !== undefined && body !== null) return { ...reading };
  return differing;
}

/** The values as the form shows them: derived values fill fields that have none of their own. */
export function applyDerivedValues(values: ValueMap, derivedValues: readonly DerivedValue[]): ValueMap {
  const result = { ...values };
  for (const derived of derivedValues) {
    if (!hasValue(valueOf(result, derived.field)) && hasValue(derived.value))
      result[derived.field] = derived.value;
  }
  return result;
}

const saoPauloDate = new Intl.DateTimeFormat('en-CA', {
  timeZone: 'America/Sao_Paulo',
  year: 'numeric',
  month: '2-digit',
  day: '2-digit',
});

/** The current day in São Paulo as yyyy-mm-dd. */
export function todayInSaoPaulo(now: Date = new Date()): string {
  const parts = Object.fromEntries(saoPauloDate.formatToParts(now).map((part) => [part.type, part.value]));
  return `${String(parts.year).padStart(4, '0')}-${parts.month}-${parts.day}`;
}

/**
 * A deep copy of JSON data. Through JSON text rather than structuredClone, so
 * that reactive proxies handed in by a screen copy as plain data.
 */
export function copyJson<T>(value: T): T {
  if (value === undefined) return value;
  return JSON.parse(JSON.stringify(value)) as T;
}
