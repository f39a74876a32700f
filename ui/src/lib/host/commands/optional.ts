/** Optional values go to the host as null rather than vanishing from the JSON. */
export function orNull<T>(value: T | null | undefined): T | null {
  return value === undefined ? null : value;
}
