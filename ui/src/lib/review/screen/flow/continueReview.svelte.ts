import { commandErrorMessage, isCommandError, PATIENT_AMBIGUOUS } from '$lib/host/errors';
import type { Lifetime } from '$lib/lifetime';
import { PATIENT_CPF_KEY, PATIENT_NAME_KEY } from '../../model/constants';
import type { ReviewSession } from '../../session/session';
import { elementIdForKey } from '../issueRoutes';
import type { Emission } from './emission.svelte';
import type { ReviewFocus } from './focus';
import type { FlowNotices } from './notices.svelte';
import type { PatientIdentity } from './patientIdentity.svelte';
import type { ReviewScreenState } from './screenState.svelte';

export const WAIT_FOR_READING_MESSAGE = 'Aguarde o escaneamento antes de conferir o laudo.';
export const RESULTS_UPDATING_MESSAGE =
  'Os resultados ainda estão sendo atualizados. Tente novamente em instantes.';
export const FINAL_REVIEW_TITLE_ID = 'final-review-title';
export const RECTIFICATION_KIND_ID = 'rectification-kind';

/** What continuing needs of the rest of the review. */
export interface ContinueParts {
  readonly session: ReviewSession;
  /** The review's lifetime: a check lives inside it. */
  readonly life: Lifetime;
  readonly view: ReviewScreenState;
  readonly patient: PatientIdentity;
  readonly notices: FlowNotices;
  readonly focus: ReviewFocus;
  readonly emission: Emission;
  dictating(): boolean;
  /** Told of every check as it starts, so that whatever closes the review can end it first. */
  oncheck(check: Lifetime): void;
}

/**
 * The main button ("Avançar", "Conferir laudo"): the patient step, the local
 * checks, then the service's check, and the final review or, in a document
 * review, the emission.
 */
export class ContinueReview {
  readonly #parts: ContinueParts;
  #waiting = $state(false);
  /**
   * The continuing in flight, from the click to the emission it may lead to: ended when the
   * physician turns away or the review closes, and then nothing more is sent for it.
   */
  #check: Lifetime | null = null;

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
    const { session, focus, life } = this.#parts;
    if (this.#waiting || !life.alive) return;
    this.#check?.end();
    const check = life.child();
    this.#check = check;
    check.onEnd(() => {
      if (this.#check === check) this.#waiting = false;
    });
    this.#parts.oncheck(check);
    // Where the physician was on asking: a focus move this ends in is made only while the focus stays there.
    const since = focus.origin();
    try {
      while ((await this.#attempt(check, since)) === 'wait') {
        this.#waiting = true;
        await session.calculationSettled();
        if (this.#check === check) this.#waiting = false;
        if (session.disposed || !check.alive) return;
        // Typed meanwhile, the review is looked at again from the start.
      }
    } finally {
      check.end();
    }
  }

  /**
   * The physician turned away ("Voltar", or any way out of the review): the continuing in
   * flight goes no further, whether it waits for the results, the patient's resolution or the
   * service's check, and the check's late answer is only recorded.
   */
  cancel(): void {
    this.#check?.end();
  }

  /** One pass of continuing; 'wait' when a document review's results are still being calculated. */
  async #attempt(check: Lifetime, since: Element | null): Promise<'done' | 'wait'> {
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
      opened = await session.validateForReview(() => check.alive);
    } catch (failure) {
      const ambiguous = isCommandError(failure) && failure.code === PATIENT_AMBIGUOUS;
      if (ambiguous) session.setLocalInputError(PATIENT_CPF_KEY, failure.message);
      if (!check.alive) return 'done';
      if (ambiguous) {
        notices.restart();
        await focus.focusKey(PATIENT_CPF_KEY, since);
      } else {
        notices.show(commandErrorMessage(failure));
      }
      return 'done';
    }
    if (!check.alive) return 'done';
    if (opened) {
      if (view.isDocumentReview) {
        // The emission takes over: from here on, leaving waits for it or asks.
        check.end();
        await this.#parts.emission.emit();
      } else await focus.focusElement(FINAL_REVIEW_TITLE_ID, since);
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
