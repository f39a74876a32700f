import { isFieldAddable } from '$lib/schema/fieldRules';
import { keepUnchangedKeys } from '../../model/stable';
import { displayedFieldKeys } from '../form/fieldSet';
import type { ReviewScreenState } from './screenState.svelte';

function withKey(keys: string[], key: string): string[] {
  return keys.includes(key) ? keys : [...keys, key];
}

/**
 * Which of the form's fields are on screen beyond those the values and the
 * service's checks show: the ones brought there, edited or added by the
 * physician.
 */
export class FormFields {
  readonly #view: ReviewScreenState;
  #revealedKeys = $state.raw<string[]>([]);
  #keptKeys = $state.raw<string[]>([]);
  #removableKeys = $state.raw<string[]>([]);

  constructor(view: ReviewScreenState) {
    this.#view = view;
  }

  get revealedKeys(): string[] {
    return this.#revealedKeys;
  }

  /**
   * The field being edited: it stays on the form, emptied or not, while the
   * focus is in it, even when its condition no longer holds.
   */
  get keptKeys(): string[] {
    return this.#keptKeys;
  }

  /** Fields added through "Informação", which the physician may take off again. */
  get removableKeys(): string[] {
    return this.#removableKeys;
  }

  // The last set of displayed fields: a keystroke that moves no field keeps it, and what reads it stays.
  #lastDisplayed: ReadonlySet<string> = new Set();
  /** The form's fields on screen; a document review shows no form. */
  readonly displayedFields = $derived.by((): ReadonlySet<string> => {
    const view = this.#view;
    return view.isDocumentReview
      ? new Set()
      : (this.#lastDisplayed = keepUnchangedKeys(
          this.#lastDisplayed,
          displayedFieldKeys(view.groups, {
            fieldByKey: view.fields,
            values: view.displayValues,
            primaryKeys: view.primaryKeys,
            revealedKeys: this.#revealedKeys,
            visibilityKeys: view.visibilityKeys,
            keptKeys: this.#keptKeys,
          }),
        ));
  });

  /** Whether "Informação" offers the field. */
  addable(key: string): boolean {
    const field = this.#view.fields.get(key);
    return (
      field !== undefined &&
      isFieldAddable(field, this.#view.displayValues, this.#view.primaryKeys, this.#revealedKeys)
    );
  }

  /** Brings a field on screen (to focus it). */
  show(key: string): void {
    this.#revealedKeys = withKey(this.#revealedKeys, key);
  }

  /** A field edited: it stays on screen. */
  keep(key: string): void {
    this.#keptKeys = withKey(this.#keptKeys, key);
    this.#revealedKeys = withKey(this.#revealedKeys, key);
  }

  /**
   * The focus left an edited field: from now on it shows only where the form
   * would show it anyway (an emptied field whose condition went goes too).
   */
  release(key: string): void {
    if (this.#keptKeys.includes(key)) this.#keptKeys = this.#keptKeys.filter((item) => item !== key);
  }

  /** A field added through "Informação". */
  add(key: string): void {
    this.#revealedKeys = withKey(this.#revealedKeys, key);
    this.#removableKeys = withKey(this.#removableKeys, key);
  }

  remove(key: string): void {
    this.#removableKeys = this.#removableKeys.filter((item) => item !== key);
    this.#revealedKeys = this.#revealedKeys.filter((item) => item !== key);
    this.#keptKeys = this.#keptKeys.filter((item) => item !== key);
  }
}
