/** The timer functions a session uses; tests hand in fakes or use fake timers. */
export interface SessionTimers {
  setTimeout(callback: () => void, milliseconds: number): unknown;
  clearTimeout(handle: unknown): void;
  /** The time in milliseconds, for the pauses that end a burst of typing; Date.now() when absent. */
  now?(): number;
}

export const globalTimers: SessionTimers = {
  setTimeout: (callback, milliseconds) => globalThis.setTimeout(callback, milliseconds),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  now: () => Date.now(),
};
