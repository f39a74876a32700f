/**
 * A form over one record of the home. Each field shows what the physician typed into it, else
 * the record's value as the home has it now, so an answer that changes the record shows in the
 * fields left alone. What was typed belongs to the record it was typed into: once the form shows
 * another record, the typing is gone.
 */
export class FormDraft<Fields extends Record<keyof Fields, string | number>> {
  readonly #source: () => Fields;
  readonly #identity: () => string;
  // Compared as text, so that a new answer about the same record keeps the typing.
  readonly #shown = $derived.by(() => this.#identity());
  // Starts empty whenever another record is shown, so typing left behind is not shown again
  // should its record come back.
  #typed = $derived.by((): { of: string; fields: Partial<Fields> } => ({ of: this.#shown, fields: {} }));

  readonly #values = $derived.by((): Fields => ({ ...this.#source(), ...this.#own() }));

  /** `source`: the record's values now; `identity`: which record it is. */
  constructor(source: () => Fields, identity: () => string) {
    this.#source = source;
    this.#identity = identity;
  }

  get values(): Readonly<Fields> {
    return this.#values;
  }

  /** Some field holds what was typed into it. */
  get edited(): boolean {
    return Object.keys(this.#own()).length > 0;
  }

  set<K extends keyof Fields>(field: K, value: Fields[K]): void {
    this.#typed = { of: this.#identity(), fields: { ...this.#own(), [field]: value } };
  }

  /**
   * A save of `sent` has been answered: the fields still as they were sent take the record's
   * value again, those typed into since keep the typing.
   */
  saved(sent: Partial<Fields>): void {
    const kept: Partial<Fields> = {};
    for (const [field, value] of Object.entries(this.#own()) as [keyof Fields, Fields[keyof Fields]][])
      if (!(field in sent) || sent[field] !== value) kept[field] = value;
    this.#typed = { of: this.#identity(), fields: kept };
  }

  /** Forgets the typing of `fields` (of every field when none are named). */
  forget(fields?: readonly (keyof Fields)[]): void {
    if (fields === undefined) {
      this.#typed = { of: this.#identity(), fields: {} };
      return;
    }
    const kept = { ...this.#own() };
    for (const field of fields) delete kept[field];
    this.#typed = { of: this.#identity(), fields: kept };
  }

  #own(): Partial<Fields> {
    const typed = this.#typed;
    return typed.of === this.#identity() ? typed.fields : {};
  }
}
