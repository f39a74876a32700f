import { composedText, composedValues } from '$lib/format/composedText';
import { commandErrorMessage } from '$lib/host/errors';
import type { Lifetime } from '$lib/lifetime';
import type { PathologyTemplate } from '$lib/schema/document';
import { valueOf } from '$lib/schema/values';
import type { ReviewSession } from '../../session/session';
import type { RectificationKind } from '../../model/types';
import { isPlainMap, trimOrNull } from '../../model/values';
import { patchTechnical, toggleOption } from '../form/technical';
import type { FormFields } from './formFields.svelte';
import type { ReviewScreenProps } from './screenProps';
import type { FlowNotices } from './notices.svelte';
import type { ReviewScreenState } from './screenState.svelte';

/** What the edits need of the rest of the review. */
export interface EditParts {
  readonly host: ReviewScreenProps;
  readonly session: ReviewSession;
  readonly life: Lifetime;
  readonly view: ReviewScreenState;
  readonly form: FormFields;
  readonly notices: FlowNotices;
}

/**
 * The physician's changes to the review's values: the form's fields, the
 * technique, the references, the conclusion and the rectification's kind.
 * A change voids the credits notice of an earlier emission.
 */
export class ReviewEdits {
  readonly #parts: EditParts;

  constructor(parts: EditParts) {
    this.#parts = parts;
  }

  editClinical(key: string, value: unknown): void {
    this.#parts.notices.clearCredits();
    // Text enters the review composed, as the service receives it.
    this.#parts.session.editClinical(key, composedValues(value));
  }

  /** A value typed or chosen on the clinical form: the field stays on it. */
  editField(key: string, value: unknown): void {
    this.#parts.form.keep(key);
    this.editClinical(key, value);
  }

  /** Takes a field added through "Informação" off the form, with its value and its error. */
  removeField(key: string): void {
    this.#parts.form.remove(key);
    this.#parts.session.setLocalInputError(key, null);
    this.editClinical(key, undefined);
  }

  editConclusion(text: string): void {
    this.#parts.notices.clearCredits();
    this.#parts.session.editConclusion(composedText(text));
  }

  /** The pathology's description added to the conclusion, on a line of its own. */
  addPathology(template: PathologyTemplate): void {
    const text = [this.#parts.view.snapshot?.conclusionOverride, template.description_template]
      .map(trimOrNull)
      .filter((line): line is string => line !== null)
      .join('\n');
    this.editConclusion(text);
  }

  /** A technique change; an absent value, a blank text or an empty list removes the key. */
  patchTechnical(key: string, value: unknown): void {
    this.#parts.notices.clearCredits();
    this.#parts.session.editTechnical(patchTechnical(this.#technical(), key, composedValues(value)));
  }

  toggleTechnical(key: string, value: string, checked: boolean): void {
    const current = this.#technical();
    this.patchTechnical(key, toggleOption(isPlainMap(current) ? current[key] : undefined, value, checked));
  }

  /** A reference setting, which the shell also keeps as the physician's preference. */
  async editReference(key: string, value: string): Promise<void> {
    const { host, session, life, notices } = this.#parts;
    notices.clearCredits();
    session.editReference(key, value);
    try {
      await life.answer(Promise.resolve(host.onreference(key, value)));
    } catch (failure) {
      notices.show(commandErrorMessage(failure));
    }
  }

  setRectificationKind(kind: RectificationKind | null): void {
    this.#parts.notices.show(null);
    this.#parts.session.setRectificationKind(kind);
  }

  #technical(): unknown {
    return valueOf(this.#parts.view.snapshot?.context ?? {}, 'technical');
  }
}
