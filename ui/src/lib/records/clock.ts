/** When a request went out, on its records' clock. */
export type Ticket = number;

/** A write under way: its ticket, and the call that says it has ended, however it ended. */
export interface Write {
  readonly ticket: Ticket;
  done(): void;
}

/**
 * Orders the answers given for a set of records by when their requests went out, one counter
 * for them all. A write's answer applies unless the answer of a write begun after it already
 * has: the newest write wins. A read's answer applies to a record only when no write of that
 * record began after the read was sent, nor was still out then: the host serves calls side by
 * side, so a read sent during a write may have been answered from before it. Whatever applies
 * also overtakes every answer sent before it, so an older read never replaces a newer one.
 */
export class RecordClock<Key extends string = string> {
  #tick = 0;
  // The ticket of the newest answer each record took.
  readonly #taken = new Map<Key, Ticket>();
  // How many writes of each record are out, and when the last one of them ended.
  readonly #out = new Map<Key, number>();
  readonly #ended = new Map<Key, Ticket>();

  /** A read goes out now. */
  read(): Ticket {
    return ++this.#tick;
  }

  /**
   * A write of `keys` goes out now. Call `done` once it has ended, answered or failed; a record
   * it names only once its answer is in (a new one) need not be named here.
   */
  write(keys: readonly Key[] = []): Write {
    const ticket = ++this.#tick;
    for (const key of keys) this.#out.set(key, (this.#out.get(key) ?? 0) + 1);
    let ended = false;
    return {
      ticket,
      done: () => {
        if (ended) return;
        ended = true;
        const at = ++this.#tick;
        for (const key of keys) {
          const left = (this.#out.get(key) ?? 1) - 1;
          if (left > 0) this.#out.set(key, left);
          else this.#out.delete(key);
          this.#ended.set(key, at);
        }
      },
    };
  }

  /** Whether the answer of the read sent at `ticket` applies to `key`; if so, it is taken. */
  takeRead(key: Key, ticket: Ticket): boolean {
    if (this.#out.has(key) || ticket < (this.#ended.get(key) ?? 0)) return false;
    return this.#take(key, ticket);
  }

  /** Whether the answer of the write begun at `ticket` applies to `key`; if so, it is taken. */
  takeWrite(key: Key, ticket: Ticket): boolean {
    return this.#take(key, ticket);
  }

  /** Some write of `key` is out. */
  writing(key: Key): boolean {
    return this.#out.has(key);
  }

  #take(key: Key, ticket: Ticket): boolean {
    if (ticket < (this.#taken.get(key) ?? 0)) return false;
    this.#taken.set(key, ticket);
    return true;
  }
}
