import { formatNumberBr } from '$lib/format/number';
import { valueOf } from '$lib/schema/values';
import { isPlainMap } from '../../model/values';

// fmf comes from the service unchecked: each reader gives the value only when
// it has the expected kind, so nothing of the wrong kind reaches the screen.

export type FmfObject = Readonly<Record<string, unknown>>;

export function objectAt(value: unknown): FmfObject | undefined {
  return isPlainMap(value) ? value : undefined;
}

/** A member of an object, own properties only. */
export function memberOf(source: FmfObject | undefined, key: string): unknown {
  return source === undefined ? undefined : valueOf(source, key);
}

/** The object under a path of keys, when every step is an object. */
export function objectPath(source: unknown, ...keys: string[]): FmfObject | undefined {
  let current = objectAt(source);
  for (const key of keys) current = objectAt(memberOf(current, key));
  return current;
}

/** A non-blank text, trimmed. */
export function textAt(source: FmfObject | undefined, key: string): string | undefined {
  const value = memberOf(source, key);
  if (typeof value !== 'string') return undefined;
  const trimmed = value.trim();
  return trimmed === '' ? undefined : trimmed;
}

export function numberAt(source: FmfObject | undefined, key: string): number | undefined {
  const value = memberOf(source, key);
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

/** The non-blank texts of a list, trimmed; anything else in it is skipped. */
export function textsAt(source: FmfObject | undefined, key: string): string[] {
  const value = memberOf(source, key);
  if (!Array.isArray(value)) return [];
  return value.flatMap((item) => (typeof item === 'string' && item.trim() !== '' ? [item.trim()] : []));
}

/** The objects of a list; anything else in it is skipped. */
export function objectsAt(source: FmfObject | undefined, key: string): FmfObject[] {
  const value = memberOf(source, key);
  if (!Array.isArray(value)) return [];
  return value.flatMap((item: unknown) => {
    const object = objectAt(item);
    return object === undefined ? [] : [object];
  });
}

/** A measured number as results show it: pt-BR, at most two fraction digits. */
export function formatMeasure(value: number): string {
  return formatNumberBr(value, { maxFractionDigits: 2 });
}
