/**
 * Text as the page keeps it and sends it: composed (NFC), so that "José" is one
 * string whether it was typed with a dead key or pasted as "e" and a combining
 * accent. A text already composed (every typed text) is given back as it is.
 */
export function composedText(text: string): string {
  return text.normalize('NFC');
}

/** Every text inside a JSON-like value composed; other values as they are. */
export function composedValues<T>(value: T): T {
  if (typeof value === 'string') return composedText(value) as T;
  if (Array.isArray(value)) {
    let changed = false;
    const items = value.map((item: unknown) => {
      const next = composedValues(item);
      if (next !== item) changed = true;
      return next;
    });
    return (changed ? items : value) as T;
  }
  if (value !== null && typeof value === 'object' && Object.getPrototypeOf(value) === Object.prototype) {
    let changed = false;
    const entries = Object.entries(value).map(([key, item]: [string, unknown]) => {
      const next = composedValues(item);
      const nextKey = composedText(key);
      if (next !== item || nextKey !== key) changed = true;
      return [nextKey, next] as const;
    });
    return (changed ? Object.fromEntries(entries) : value) as T;
  }
  return value;
}
