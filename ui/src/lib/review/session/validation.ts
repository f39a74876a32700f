import type { ValidationResult } from '$lib/host/records/validation';
import { patientResolutionInput, withRequiredIdentity, withResolvedPatient } from '../model/identity';
import { isPlaceholderPatient } from '../model/constants';
import type { ReviewSeed, ReviewServices, ReviewSnapshot } from '../model/types';
import { copyJson, trimOrNull, type ValueMap } from '../model/values';
import type { SessionCore } from './core';

/** No rectification and no real patient yet: the physician identifies the patient on the review. */
export function resolvesPatientInline(seed: ReviewSeed): boolean {
  return seed.rectification === null && isPlaceholderPatient(seed.patient);
}

/** The service's check of the given input with the review's conclusion, report and clinic. */
export function askValidation(
  services: ReviewServices,
  seed: ReviewSeed,
  state: ReviewSnapshot,
  context: ValueMap,
  extracted: ValueMap,
): Promise<ValidationResult> {
  return services.validate(
    context,
    extracted,
    trimOrNull(state.conclusionOverride),
    seed.rectification?.reportID ?? null,
    state.selectedClinicID,
  );
}

/**
 * Asks the service whether the current revision may be issued. True when
 * the final review opened. Failures of the patient's resolution and of the
 * validation reach the caller; the validating flag is cleared on every way
 * out, so the screen never stays on "Conferindo…". Once `going` is false
 * (the physician turned away) nothing more is sent and a late answer is only
 * recorded: the final review does not open.
 */
export async function validateForReview(core: SessionCore, going: () => boolean): Promise<boolean> {
  const state = core.snapshot;
  if (core.isDictatingConclusion || state.readingAdditional || state.validating || core.disposed)
    return false;
  const inline = resolvesPatientInline(core.seed);
  if (inline) {
    const errors = withRequiredIdentity(state.localInputErrors, state.extracted);
    if (errors !== null) {
      state.localInputErrors = errors;
      core.publish();
    }
  }
  const lifecycle = state.lifecycle;
  if (
    Object.keys(state.localInputErrors).length > 0 ||
    (core.requiresRectificationKind && state.rectificationKind === null) ||
    lifecycle.calculation !== 'current' ||
    lifecycle.appliedFmfRevision !== lifecycle.inputRevision
  ) {
    return false;
  }
  const revision = lifecycle.reviewRevision;
  state.validating = true;
  core.publish();
  try {
    if (inline && !(await resolvePatient(core, revision))) return false;
    if (!going()) return false;
    const answer = await askValidation(
      core.services,
      core.seed,
      state,
      copyJson(state.context),
      copyJson(state.extracted),
    );
    if (core.disposed || state.lifecycle.reviewRevision !== revision) return false;
    state.issues = copyJson(answer.issues);
    state.requirementIssues = copyJson(answer.issues);
    state.derivedValues = copyJson(answer.derived_values ?? []);
    if (answer.ready) {
      core.dispatch({ type: 'validationSucceeded', revision });
      state.finalReviewOpen =
        going() && state.lifecycle.validatedReviewRevision === state.lifecycle.reviewRevision;
    } else {
      core.dispatch({ type: 'validationRefused' });
      state.finalReviewOpen = false;
    }
    return state.finalReviewOpen;
  } finally {
    state.validating = false;
    core.publish();
  }
}

/** Resolves the inline patient with the service; false when the review moved on meanwhile. */
async function resolvePatient(core: SessionCore, revision: number): Promise<boolean> {
  const state = core.snapshot;
  const answer = await core.services.resolvePatient(patientResolutionInput(state, core.seed));
  if (core.disposed || state.lifecycle.reviewRevision !== revision) return false;
  Object.assign(state, withResolvedPatient(state, answer));
  return true;
}
