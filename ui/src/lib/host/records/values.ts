import { isRealIsoDate } from '$lib/format/isoDate';
import { z } from '$lib/zod';

// Value kinds shared by the host's result records.

export const text = z.string();
export const nonEmptyText = z.string().min(1);
/** JSON number without fraction, within the safe-integer range. */
export const integer = z.int();
export const number = z.number();

const UUID_PATTERN =
  /^(?:[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}|0{8}-0{4}-0{4}-0{4}-0{12}|f{8}-f{4}-f{4}-f{4}-f{12})$/i;

export const uuid = z.string().regex(UUID_PATTERN);

export const isoDate = z.string().refine(isRealIsoDate);

const DATE_TIME_PATTERN =
  /^(\d{4}-\d{2}-\d{2})T(?:[01]\d|2[0-3]):[0-5]\d(?::[0-5]\d(?:\.\d+)?)?(?:Z|[+-](?:[01]\d|2[0-3]):?[0-5]\d)$/;

export const isoDateTime = z.string().refine((value) => {
  const match = DATE_TIME_PATTERN.exec(value);
  return match !== null && isRealIsoDate(match[1] as string);
});

/** Any JSON value, but the key must be present. */
export const jsonValue = z.unknown().refine((value) => value !== undefined);

export type JsonMap = Record<string, unknown>;

function isPlainObject(value: unknown): value is JsonMap {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

/**
 * A JSON object with any values, handed on as received: report data travels
 * back to the service, and a rebuilt copy would silently lose odd keys such
 * as "__proto__".
 */
export const jsonMap = z.custom<JsonMap>(isPlainObject);

/** A JSON object whose values are all texts, handed on as received. */
export const textMap = z.custom<Record<string, string>>(
  (value) => isPlainObject(value) && Object.values(value).every((item) => typeof item === 'string'),
);
