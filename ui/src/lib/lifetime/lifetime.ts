/**
 * How long a host answer may still be applied. Every host call is made within a lifetime: the
 * signed-in session, inside it a screen or a review, inside that one operation (a dialog, a
 * save, a poll, an emission). Ending a lifetime ends those inside it. An answer that arrives
 * after its lifetime ended is never applied: the code awaiting it never resumes, and what the
 * answer carries that must be released (a PDF handle, staged files) goes to its release.
 */
export class Lifetime {
  readonly #parent: Lifetime | null;
  readonly #children = new Set<Lifetime>();
  readonly #releases = new Set<() => void>();
  #ended = false;
  #waiting = 0;

  constructor(parent: Lifetime | null = null) {
    this.#parent = parent;
    if (parent === null) return;
    if (parent.#ended) this.#ended = true;
    else parent.#children.add(this);
  }

  get alive(): boolean {
    return !this.#ended;
  }

  /** Some answer awaited through this lifetime has not arrived yet. */
  get waiting(): boolean {
    return !this.#ended && this.#waiting > 0;
  }

  /** A lifetime inside this one, ended with it at the latest. */
  child(): Lifetime {
    return new Lifetime(this);
  }

  /** Runs `release` when this lifetime ends (at once when it already has); the returned function cancels it. */
  onEnd(release: () => void): () => void {
    if (this.#ended) {
      release();
      return () => undefined;
    }
    this.#releases.add(release);
    return () => this.#releases.delete(release);
  }

  end(): void {
    if (this.#ended) return;
    this.#ended = true;
    if (this.#parent !== null) this.#parent.#children.delete(this);
    for (const child of [...this.#children]) child.end();
    this.#children.clear();
    const releases = [...this.#releases];
    this.#releases.clear();
    for (const release of releases) {
      try {
        release();
      } catch (cause) {
        console.error('release failed', cause);
      }
    }
  }

  /**
   * Runs `body`, whose awaits go through `answer`, for a caller that waits for it: the returned
   * promise settles as the body does, or resolves once this lifetime ends.
   */
  run(body: () => Promise<unknown>): Promise<void> {
    return new Promise<void>((resolve, reject) => {
      const ended = this.onEnd(() => resolve());
      body().then(
        () => {
          ended();
          resolve();
        },
        (failure: unknown) => {
          ended();
          reject(failure);
        },
      );
    });
  }

  /**
   * The host's answer while this lifetime lasts. Once it has ended the returned promise never
   * settles, and a value that arrives anyway is handed to `release`.
   */
  answer<T>(pending: Promise<T>, release?: (late: T) => unknown): Promise<T> {
    this.#waiting += 1;
    return new Promise<T>((resolve, reject) => {
      pending.then(
        (value) => {
          this.#waiting -= 1;
          if (!this.#ended) resolve(value);
          else if (release !== undefined)
            void Promise.resolve(value)
              .then(release)
              .catch(() => undefined);
        },
        (failure: unknown) => {
          this.#waiting -= 1;
          if (!this.#ended) reject(failure);
        },
      );
    });
  }
}

/**
 * Repeated requests of one kind (a list, a search, a poll, a reload, a navigation): each new
 * one ends the one before, so only the newest answer is applied.
 */
export class Latest {
  readonly #owner: () => Lifetime;
  #current: Lifetime | null = null;

  constructor(owner: Lifetime | (() => Lifetime)) {
    this.#owner = typeof owner === 'function' ? owner : () => owner;
  }

  /** Ends the previous request and opens the lifetime of the next one. */
  begin(): Lifetime {
    this.#current?.end();
    const next = this.#owner().child();
    this.#current = next;
    return next;
  }

  /** The newest request still waits for an answer: a poll is not sent again meanwhile. */
  get waiting(): boolean {
    return this.#current?.waiting ?? false;
  }

  /** Ends the newest request without starting another. */
  end(): void {
    this.#current?.end();
    this.#current = null;
  }
}
