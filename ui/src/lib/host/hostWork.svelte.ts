import { SvelteMap } from 'svelte/reactivity';
import { commandErrorMessage } from './errors';

/**
 * The host calls of a screen or a section: which kinds of them run, and the message of the
 * newest failure. Each run clears the failure shown before it. A newer run of a kind takes the
 * kind over, and a run whose answer its lifetime drops never resumes, so an overtaken or
 * abandoned run neither ends the kind's busy state nor shows its failure.
 */
export class HostWork<Kind extends string = 'work'> {
  // Each kind's newest run.
  readonly #running = new SvelteMap<Kind, object>();
  #error = $state<string | null>(null);

  /** Some run is under way. */
  get busy(): boolean {
    return this.#running.size > 0;
  }

  running(kind: Kind): boolean {
    return this.#running.has(kind);
  }

  get error(): string | null {
    return this.#error;
  }

  /** Hides the failure shown. */
  clear(): void {
    this.#error = null;
  }

  /** Forgets every run and the failure, as when a dialog opens anew over a save that never came back. */
  reset(): void {
    this.#running.clear();
    this.#error = null;
  }

  /** Runs `body` as the newest `kind`; resolves to whether it succeeded. */
  async run(kind: Kind, body: () => Promise<unknown>): Promise<boolean> {
    const token = {};
    this.#running.set(kind, token);
    this.#error = null;
    let failed = false;
    let failure: unknown;
    try {
      await body();
    } catch (cause) {
      failed = true;
      failure = cause;
    }
    if (this.#running.get(kind) === token) {
      this.#running.delete(kind);
      if (failed) this.#error = commandErrorMessage(failure);
    }
    return !failed;
  }
}
