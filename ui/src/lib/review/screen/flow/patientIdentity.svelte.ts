import { composedText } from '$lib/format/composedText';
import { formatCpf, formatIsoDateBr } from '$lib/format';
import { valueOf } from '$lib/schema/values';
import {
  BIRTHDATE_REQUIRED_MESSAGE,
  EXAM_DATE_KEY,
  isPlaceholderPatient,
  NAME_REQUIRED_MESSAGE,
  PATIENT_BIRTHDATE_KEY,
  PATIENT_CPF_KEY,
  PATIENT_NAME_KEY,
} from '../../model/constants';
import type { ReviewSession } from '../../session/session';
import type { ReviewSeed } from '../../model/types';
import { trimOrNull, type ValueMap } from '../../model/values';
import { cpfInputError, typedBirthDate, typedCpf, type TypedInput } from '../patientInput';
import { ageText } from '../patientText';
import type { ReviewScreenState } from './screenState.svelte';

const IDENTITY_ORDER = [PATIENT_NAME_KEY, PATIENT_BIRTHDATE_KEY, PATIENT_CPF_KEY];

/**
 * The patient's identification on the review: the typed name, birth date and
 * CPF with their local errors, and a document review's patient step.
 */
export class PatientIdentity {
  readonly #session: ReviewSession;
  readonly #view: ReviewScreenState;
  readonly #seed: ReviewSeed;
  #birthText = $state('');
  #cpfText = $state('');
  #step = $state(false);
  #birthFocused = false;
  #cpfFocused = false;
  #syncedBirth: unknown = undefined;
  #syncedCpf: unknown = undefined;

  constructor(session: ReviewSession, view: ReviewScreenState, seed: ReviewSeed) {
    this.#session = session;
    this.#view = view;
    this.#seed = seed;
  }

  /** The birth date's input text, as typed or as the value gives it. */
  get birthText(): string {
    return this.#birthText;
  }

  get cpfText(): string {
    return this.#cpfText;
  }

  /** A document review shows its patient step instead of the paper. */
  get step(): boolean {
    return this.#step;
  }

  /** The patient is already known: a rectification, or a report opened for a registered patient. */
  readonly known = $derived.by(() => this.#view.isRectification || !isPlaceholderPatient(this.#seed.patient));
  readonly showsBlock = $derived.by(() => !this.#view.isDocumentReview || this.#step);
  readonly age = $derived.by(() =>
    ageText(this.#view.displayValues[PATIENT_BIRTHDATE_KEY], this.#view.displayValues[EXAM_DATE_KEY]),
  );

  showStep(shown: boolean): void {
    this.#step = shown;
  }

  /** The birth-date input took (true) or lost (false) the focus: while it holds it, the text is the physician's. */
  focusBirth(focused: boolean): void {
    this.#birthFocused = focused;
  }

  focusCpf(focused: boolean): void {
    this.#cpfFocused = focused;
  }

  /** The birth-date and CPF texts follow their values when these change while the physician is not typing. */
  follow(values: ValueMap): void {
    const birth = valueOf(values, PATIENT_BIRTHDATE_KEY);
    if (birth !== this.#syncedBirth) {
      this.#syncedBirth = birth;
      if (!this.#birthFocused) this.#birthText = formatIsoDateBr(birth, '');
    }
    const cpf = valueOf(values, PATIENT_CPF_KEY);
    if (cpf !== this.#syncedCpf) {
      this.#syncedCpf = cpf;
      if (!this.#cpfFocused) this.#cpfText = typeof cpf === 'string' ? formatCpf(cpf) : '';
    }
  }

  typeName(text: string): void {
    this.#session.setLocalInputError(PATIENT_NAME_KEY, null);
    this.#session.editClinical(PATIENT_NAME_KEY, text === '' ? undefined : composedText(text));
  }

  typeBirthDate(input: string): void {
    const typed = typedBirthDate(input);
    this.#birthText = typed.text;
    this.#typed(PATIENT_BIRTHDATE_KEY, typed);
  }

  typeCpf(input: string): void {
    const typed = typedCpf(input);
    this.#cpfText = typed.text;
    this.#typed(PATIENT_CPF_KEY, typed);
  }

  #typed(key: string, typed: TypedInput): void {
    this.#session.setLocalInputError(key, typed.error);
    if (typed.value !== undefined) this.#session.editClinical(key, typed.value ?? undefined);
    else this.#session.claimTyped(key);
  }

  /** A document review's patient step is still to be shown: a rectification, or a name or birth date missing. */
  stepNeeded(): boolean {
    const state = this.#session.current();
    const errors = state.localInputErrors;
    const incomplete = [PATIENT_NAME_KEY, PATIENT_BIRTHDATE_KEY].some(
      (key) => trimOrNull(valueOf(state.extracted, key)) === null || Object.hasOwn(errors, key),
    );
    return this.#view.isRectification || incomplete;
  }

  /**
   * The local checks of the typed identity: a name and a birth date are
   * required, a CPF must be whole. The first key with an error, if any.
   */
  check(): string | undefined {
    const state = this.#session.current();
    const name = trimOrNull(valueOf(state.extracted, PATIENT_NAME_KEY));
    const birth = trimOrNull(valueOf(state.extracted, PATIENT_BIRTHDATE_KEY));
    this.#require(PATIENT_NAME_KEY, name === null, NAME_REQUIRED_MESSAGE);
    // A half-typed date keeps its own, more precise error.
    this.#require(
      PATIENT_BIRTHDATE_KEY,
      birth === null && this.#birthText === '',
      BIRTHDATE_REQUIRED_MESSAGE,
    );
    this.#session.setLocalInputError(PATIENT_CPF_KEY, cpfInputError(this.#cpfText));
    const errors = this.#session.current().localInputErrors;
    return IDENTITY_ORDER.find((key) => Object.hasOwn(errors, key));
  }

  /** Sets the required message on a blank value and clears only that message once it is filled. */
  #require(key: string, blank: boolean, message: string): void {
    const current = this.#session.current().localInputErrors[key];
    if (blank) this.#session.setLocalInputError(key, message);
    else if (current === message) this.#session.setLocalInputError(key, null);
  }
}
