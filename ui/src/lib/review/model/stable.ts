// What is derived again on every keystroke keeps its previous value when it holds
// the same items, so that nothing that reads it runs again for an edit that
// did not change it.

export const sameItems = <T>(a: readonly T[], b: readonly T[]): boolean =>
  a.length === b.length && a.every((item, index) => item === b[index]);

/** `next`, or `previous` when it holds the same items in the same order. */
export function keepUnchangedItems<T>(previous: readonly T[], next: readonly T[]): readonly T[] {
  return sameItems(previous, next) ? previous : next;
}

/** `next`, or `previous` when it holds the same keys. */
export function keepUnchangedKeys(
  previous: ReadonlySet<string>,
  next: ReadonlySet<string>,
): ReadonlySet<string> {
  return previous.size === next.size && [...next].every((key) => previous.has(key)) ? previous : next;
}
