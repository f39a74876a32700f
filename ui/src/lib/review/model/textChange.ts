/** Where two texts differ, taken as one stretch: the units they share before it and after it. */
export interface ChangedStretch {
  prefix: number;
  suffix: number;
}

/**
 * The one stretch in which `from` became `to`. With `endFirst` the shared end is
 * matched first, so that text put in front of the rest is the stretch (and what
 * follows it keeps its place); otherwise the shared start is.
 */
export function changedStretch(from: string, to: string, endFirst = false): ChangedStretch {
  const shorter = Math.min(from.length, to.length);
  const shared = (limit: number, same: (i: number) => boolean) => {
    let count = 0;
    while (count < limit && same(count)) count += 1;
    return count;
  };
  const sameAtStart = (i: number) => from.charCodeAt(i) === to.charCodeAt(i);
  const sameAtEnd = (i: number) => from.charCodeAt(from.length - 1 - i) === to.charCodeAt(to.length - 1 - i);
  if (endFirst) {
    const suffix = shared(shorter, sameAtEnd);
    return { prefix: shared(shorter - suffix, sameAtStart), suffix };
  }
  const prefix = shared(shorter, sameAtStart);
  return { prefix, suffix: shared(shorter - prefix, sameAtEnd) };
}
