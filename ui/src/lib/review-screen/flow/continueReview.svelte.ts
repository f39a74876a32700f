import { commandErrorMessage, isCommandError } from '$lib/host/errors';
import { PATIENT_CPF_KEY, PATIENT_NAME_KEY } from '../../review/constants';
import type { ReviewSession } from '../../review/session';
import { elementIdForKey } from '../issueRoutes';
import type { Emission } from './emission.svelte';
import type { ReviewFocus } from './focus';
import type { FlowNotices } from './notices.svelte';
import type { PatientIdentity } from './patientIdentity.svelte';
import type { ReviewScreenState } from './screenState.svelte';

export const WAIT_FOR_READING_MESSAGE = 'Aguarde o escaneamento antes de conferir o laudo.';
export const RESULTS_UPDATING_MESSAGE =
  'Os resultados ainda estão sendo atualizados. Tente novamente em instantes.';
export const PATIENT_AMBIGUOUS = 'patient_identity_ambiguous';
export const FINAL_REVIEW_TITLE_ID = 'final-review-title';
export const RECTIFICATION_KIND_ID = 'rectification-kind';

/** What continuing needs of the rest of the review. */
export interface ContinueParts {
  readonly session: ReviewSession;
  readonly view: ReviewScreenState;
  readonly patient: PatientIdentity;
  readonly notices: FlowNotices;
  readonly focus: ReviewFocus;
  readonly emission: Emission;
  dictating(): boolean;
}

/**
 * The main button ("Avançar", "Conferir laudo"): the patient step, the local
 * checks, then the service's check, and the final review or, in a document
 * review, the emission.
 */
export class ContinueReview {
  readonly #parts: ContinueParts;
  #waiting = $state(false);
  /** Counts the times continuing was asked for or called off. */
  #asked = 0;

  constructor(parts: ContinueParts) {
    this.#parts = parts;
  }

  /**
   * A document review may be continued while the results of the last
   * keystroke are being calculated: continuing waits for them. Incomplete or
   * failed results keep it from continuing.
   */
  readonly #canContinue = $derived.by(() => {
    const { view, emission } = this.#parts;
    return (
      view.snapshot !== null &&
      !view.validating &&
      !emission.generating &&
      !this.#waiting &&
      (!view.isDocumentReview || view.calculationsCurrent || view.calculation === 'pending')
    );
  });

  /** The main button is unavailable. */
  readonly disabled = $derived.by(() => {
    const { view } = this.#parts;
    return !this.#canContinue || this.#parts.dictating() || (view.isDocumentReview && view.conclusionBlank);
  });

  /** Continuing waits for the results of the last edit before the service's check. */
  get waiting(): boolean {
    return this.#waiting;
  }

  /** Read from the session, not the screen's snapshot, so that it holds right after an await. */
  calculationsCurrentNow(): boolean {
    const lifecycle = this.#parts.session.current().lifecycle;
    return lifecycle.calculation === 'current' && lifecycle.appliedFmfRevision === lifecycle.inputRevision;
  }

  async continueReview(): Promise<void> {
    const { session, focus } = this.#parts;
    if (this.#waiting) return;
    const asked = ++this.#asked;
    // Where the physician was on asking: a focus move this ends in is made only while the focus stays there.
    const since = focus.origin();
    while ((await this.#attempt(since)) === 'wait') {
      this.#waiting = true;
      try {
        await session.calculationSettled();
      } finally {
        // A later continuing, or "Voltar", owns the flag now.
        if (asked === this.#asked) this.#waiting = false;
      }
      if (session.disposed || asked !== this.#asked) return;
      // Typed meanwhile, the review is looked at again from the start.
    }
  }

  /** The physician turned away ("Voltar"): a continuing that still waits goes no further. */
  cancel(): void {
    this.#asked += 1;
    this.#waiting = false;
  }

  /** One pass of continuing; 'wait' when a document review's results are still being calculated. */
  async #attempt(since: Element | null): Promise<'done' | 'wait'> {
    const { session, view, patient, notices, focus } = this.#parts;
    notices.restart();
    if (this.#parts.dictating()) return 'done';
    if (view.isDocumentReview && !patient.step && patient.stepNeeded()) {
      patient.showStep(true);
      await focus.focusElement(elementIdForKey(PATIENT_NAME_KEY), since);
      return 'done';
    }
    if (session.current().readingAdditional) {
      notices.show(WAIT_FOR_READING_MESSAGE);
      return 'done';
    }
    if (session.resolvesPatientInline()) {
      const first = patient.check();
      if (first !== undefined) {
        await focus.focusKey(first, since);
        return 'done';
      }
    }
    if (await focus.focusFirstLocalError(since)) return 'done';
    if (session.requiresRectificationKind && session.current().rectificationKind === null) {
      await focus.focusElement(RECTIFICATION_KIND_ID, since);
      return 'done';
    }
    if (view.isDocumentReview && session.calculating) return 'wait';
    let opened: boolean;
    try {
      opened = await session.validateForReview();
    } catch (failure) {
      if (isCommandError(failure) && failure.code === PATIENT_AMBIGUOUS) {
        session.setLocalInputError(PATIENT_CPF_KEY, failure.message);
        notices.restart();
        await focus.focusKey(PATIENT_CPF_KEY, since);
      } else {
        notices.show(commandErrorMessage(failure));
      }
      return 'done';
    }
    if (opened) {
      if (view.isDocumentReview) await this.#parts.emission.emit();
      else await focus.focusElement(FINAL_REVIEW_TITLE_ID, since);
      return 'done';
    }
    if (await focus.focusFirstLocalError(since)) return 'done';
    const calculation = session.current().lifecycle.calculation;
    if (!this.calculationsCurrentNow() && calculation !== 'failed') {
      notices.show(RESULTS_UPDATING_MESSAGE);
      return 'done';
    }
    await focus.focusFirstIssue(since);
    return 'done';
  }
}
