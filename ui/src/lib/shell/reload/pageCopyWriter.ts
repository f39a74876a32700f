import { globalTimers, type SessionTimers } from '../../review/session/timers';

/** How long a burst of changes runs on before the copy is written: the pause of typing. */
export const PAGE_COPY_DELAY_MS = 150;

/**
 * Writes the page's copy a moment after the last change, so that typing writes it once a pause
 * and never on the keystroke's own frame; `now` writes at once (an emission starting).
 * The copy is read when it is written, never at the change.
 */
export class PageCopyWriter {
  readonly #read: () => string | null;
  readonly #write: (copy: string | null) => unknown;
  readonly #timers: SessionTimers;
  #timer: unknown = null;
  #last: string | null | undefined = undefined;
  #writing: Promise<void> = Promise.resolve();

  constructor(
    read: () => string | null,
    write: (copy: string | null) => unknown,
    timers: SessionTimers = globalTimers,
  ) {
    this.#read = read;
    this.#write = write;
    this.#timers = timers;
  }

  changed(): void {
    if (this.#timer !== null) return;
    this.#timer = this.#timers.setTimeout(() => {
      this.#timer = null;
      this.flush();
    }, PAGE_COPY_DELAY_MS);
  }

  /** Writes now what there is, unless it is what was written last; resolves once the host answered. */
  flush(): Promise<void> {
    if (this.#timer !== null) this.#timers.clearTimeout(this.#timer);
    this.#timer = null;
    const copy = this.#read();
    // The same copy is on its way: its answer is the one to wait for.
    if (copy === this.#last) return this.#writing;
    this.#last = copy;
    this.#writing = Promise.resolve(this.#write(copy)).then(
      () => undefined,
      () => {
        // Not kept: the next change tries again.
        if (this.#last === copy) this.#last = undefined;
      },
    );
    return this.#writing;
  }
}
