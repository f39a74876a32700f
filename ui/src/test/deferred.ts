/** A promise the test settles by hand, to hold a host answer back. */
export interface Deferred<T = unknown> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

export function deferred<T = unknown>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// Taken when this module loads, before a test can fake the timers. Not `vi.isFakeTimers()`:
// the page tests' editor bundle loads this module in the browser, without Vitest.
const realSetTimeout = globalThis.setTimeout;

/**
 * Lets every pending promise callback run: a few task turns, or under fake timers, which
 * hold task turns back, microtask turns.
 */
export async function settle(): Promise<void> {
  if (globalThis.setTimeout !== realSetTimeout) {
    for (let turn = 0; turn < 10; turn += 1) await Promise.resolve();
    return;
  }
  for (let turn = 0; turn < 5; turn += 1) await new Promise<void>((done) => setTimeout(done, 0));
}
