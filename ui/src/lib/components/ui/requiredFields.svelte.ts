import { SvelteSet } from 'svelte/reactivity';

/** What a required field carries: required at once, invalid only once left empty or sent. */
export interface RequiredAttributes {
  'aria-required': 'true';
  'aria-invalid': 'true' | undefined;
  onblur: () => void;
}

/**
 * The required fields of one form as assistive technology meets them. A native `required`
 * would do, but WebKitGTK exposes an empty one as invalid from the start, so a screen reader
 * says "invalid entry" before anything was typed: here a field is required from the start and
 * invalid only once it was left empty or the form was sent.
 */
export class RequiredFields<Key extends string = string> {
  readonly #left = new SvelteSet<Key>();
  #sent = $state(false);

  /** Spread onto the field; `value` is what it holds now. */
  attributes(key: Key, value: string): RequiredAttributes {
    const shown = this.#sent || this.#left.has(key);
    return {
      'aria-required': 'true',
      'aria-invalid': shown && value.trim() === '' ? 'true' : undefined,
      onblur: () => this.#left.add(key),
    };
  }

  /** The form was sent: every empty field is invalid from now on. */
  sent(): void {
    this.#sent = true;
  }

  /** A new form (a dialog opened again): nothing left, nothing sent. */
  reset(): void {
    this.#left.clear();
    this.#sent = false;
  }
}
