/** A choice waiting for the save that carries it. */
interface Waiter {
  resolve(saved: Record<string, string>): void;
  reject(failure: unknown): void;
}

/**
 * The reference preferences' saves, one out at a time. The service stores the whole map a save
 * sends, so two saves out at once may land in either order and leave the older map; the choices
 * made while a save runs go out together in the next one, over the map the page then holds.
 */
export class PreferenceQueue {
  readonly #base: () => Record<string, string>;
  readonly #alive: () => boolean;
  #chosen: Record<string, string> = {};
  #waiting: Waiter[] = [];
  #send: ((map: Record<string, string>) => Promise<Record<string, string>>) | null = null;
  #sending = false;

  /** `base`: the preferences the page holds now; `alive`: whether saves may still go out. */
  constructor(base: () => Record<string, string>, alive: () => boolean) {
    this.#base = base;
    this.#alive = alive;
  }

  /**
   * Chooses `value` for `key`; `send` saves a whole map. Settles as the save that carries the
   * choice does.
   */
  choose(
    key: string,
    value: string,
    send: (map: Record<string, string>) => Promise<Record<string, string>>,
  ): Promise<Record<string, string>> {
    this.#chosen = { ...this.#chosen, [key]: value };
    this.#send = send;
    const settled = new Promise<Record<string, string>>((resolve, reject) =>
      this.#waiting.push({ resolve, reject }),
    );
    if (!this.#sending) void this.#drain();
    return settled;
  }

  async #drain(): Promise<void> {
    this.#sending = true;
    try {
      while (this.#waiting.length > 0 && this.#alive() && this.#send !== null) {
        const waiting = this.#waiting;
        const map = { ...this.#base(), ...this.#chosen };
        this.#chosen = {};
        this.#waiting = [];
        try {
          const saved = await this.#send(map);
          for (const waiter of waiting) waiter.resolve(saved);
        } catch (failure) {
          for (const waiter of waiting) waiter.reject(failure);
        }
      }
    } finally {
      this.#sending = false;
    }
  }
}
