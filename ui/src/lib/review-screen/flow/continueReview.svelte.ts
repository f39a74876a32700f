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

  constructor(parts: ContinueParts) {
    this.#parts = parts;
  }

  readonly #canContinue = $derived.by(() => {
    const { view, emission } = this.#parts;
    return (
      view.snapshot !== null &&
      !view.validating &&
      !emission.generating &&
      (!view.isDocumentReview || view.calculationsCurrent)
    );
  });

  /** The main button is unavailable. */
  readonly disabled = $derived.by(() => {
    const { view } = this.#parts;
    return !this.#canContinue || this.#parts.dictating() || (view.isDocumentReview && view.conclusionBlank);
  });

  /** Read from the session, not the screen's snapshot, so that it holds right after an await. */
  calculationsCurrentNow(): boolean {
    const lifecycle = this.#parts.session.current().lifecycle;
    return lifecycle.calculation === 'current' && lifecycle.appliedFmfRevision === lifecycle.inputRevision;
  }

  async continueReview(): Promise<void> {
    const { session, view, patient, notices, focus } = this.#parts;
    notices.restart();
    if (this.#parts.dictating()) return;
    if (view.isDocumentReview && !patient.step && patient.stepNeeded()) {
      patient.showStep(true);
      await focus.focusElement(elementIdForKey(PATIENT_NAME_KEY));
      return;
    }
    if (session.current().readingAdditional) {
      notices.show(WAIT_FOR_READING_MESSAGE);
      return;
    }
    if (session.resolvesPatientInline()) {
      const first = patient.check();
      if (first !== undefined) {
        await focus.focusKey(first);
        return;
      }
    }
    if (await focus.focusFirstLocalError()) return;
    if (session.requiresRectificationKind && session.current().rectificationKind === null) {
      await focus.focusElement(RECTIFICATION_KIND_ID);
      return;
    }
    let opened: boolean;
    try {
      opened = await session.validateForReview();
    } catch (failure) {
      if (isCommandError(failure) && failure.code === PATIENT_AMBIGUOUS) {
        session.setLocalInputError(PATIENT_CPF_KEY, failure.message);
        notices.restart();
        await focus.focusKey(PATIENT_CPF_KEY);
      } else {
        notices.show(commandErrorMessage(failure));
      }
      return;
    }
    if (opened) {
      if (view.isDocumentReview) await this.#parts.emission.emit();
      else await focus.focusElement(FINAL_REVIEW_TITLE_ID);
      return;
    }
    if (await focus.focusFirstLocalError()) return;
    const calculation = session.current().lifecycle.calculation;
    if (!this.calculationsCurrentNow() && calculation !== 'failed') {
      notices.show(RESULTS_UPDATING_MESSAGE);
      return;
    }
    await focus.focusFirstIssue();
  }
}
