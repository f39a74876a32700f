// The rules that say when the calculated results are current, when a server
// validation still counts and when an emission may be requested. Pure: the
// session feeds it actions and carries out the effects it gives back.

export type CalculationState = 'current' | 'incomplete' | 'pending' | 'failed';

/**
 * What the page knows of the emissions sent under the current id:
 * - "open": nothing can have been issued under it, and an edit discards it;
 * - "unknown": an attempt may have issued and charged the report without the
 *   page learning it, so the id outlives every edit until the service answers it;
 * - "issued": the service refused other data under that id, which proves the
 *   earlier attempt issued the report; nothing is sent until the physician
 *   chooses to issue a new one (`emissionRenewed`).
 */
export type KnownOutcome = 'open' | 'unknown' | 'issued';

export interface ReviewLifecycle {
  /** Counts edits that change what the service calculates from. */
  inputRevision: number;
  /** Counts every edit of anything that is validated. */
  reviewRevision: number;
  /** The inputRevision whose calculation result is shown, if any. */
  appliedFmfRevision: number | null;
  /** The reviewRevision the service last declared ready, if any. */
  validatedReviewRevision: number | null;
  /** The identifier of the pending emission, reused by its retries. */
  emissionID: string | null;
  emissionOutcome: KnownOutcome;
  calculation: CalculationState;
}

/**
 * How a failed emission settled: refused for this request only ("failed"), of
 * unknown outcome ("unconfirmed"), its id refused ("conflict"), or its data
 * refused ("rejected").
 */
export type EmissionSettlement = 'failed' | 'unconfirmed' | 'conflict' | 'rejected';

export type LifecycleAction =
  | { type: 'editClinical' }
  | { type: 'editTechnical' }
  | { type: 'editConclusion' }
  | { type: 'chooseClinic' }
  | { type: 'retryRecalculation' }
  | { type: 'recalculationSucceeded'; revision: number }
  | { type: 'recalculationIncomplete'; revision: number }
  | { type: 'recalculationFailed'; revision: number }
  | { type: 'validationSucceeded'; revision: number }
  | { type: 'emissionRequested'; nextID: string | null | undefined }
  | { type: 'validationRefused' }
  | { type: 'emissionSettled'; settled: EmissionSettlement }
  | { type: 'emissionRenewed' };

export type LifecycleEffect =
  { type: 'scheduleRecalculation'; revision: number } | { type: 'generateReport'; emissionID: string };

export interface LifecycleStep {
  state: ReviewLifecycle;
  effects: LifecycleEffect[];
}

/** A kind without gestational context has nothing to calculate, so its results are current from the start. */
export function initialLifecycle(requiresGestationalContext: boolean): ReviewLifecycle {
  return {
    inputRevision: 0,
    reviewRevision: 0,
    appliedFmfRevision: requiresGestationalContext ? null : 0,
    validatedReviewRevision: null,
    emissionID: null,
    emissionOutcome: 'open',
    calculation: requiresGestationalContext ? 'incomplete' : 'current',
  };
}

function unchanged(state: ReviewLifecycle): LifecycleStep {
  return { state, effects: [] };
}

/**
 * What an edit leaves of the emission id: nothing, unless an earlier attempt
 * may have issued the report. Sending that id again lets the service answer
 * with the report it issued, or refuse other data under it, instead of
 * issuing and charging a second one.
 */
function idAfterEdit(state: ReviewLifecycle): string | null {
  return state.emissionOutcome === 'open' ? null : state.emissionID;
}

function calculationsCurrent(state: ReviewLifecycle): boolean {
  return state.calculation === 'current' && state.appliedFmfRevision === state.inputRevision;
}

export function reduceReviewLifecycle(state: ReviewLifecycle, action: LifecycleAction): LifecycleStep {
  switch (action.type) {
    case 'editClinical': {
      const inputRevision = state.inputRevision + 1;
      return {
        state: {
          ...state,
          inputRevision,
          reviewRevision: state.reviewRevision + 1,
          validatedReviewRevision: null,
          emissionID: idAfterEdit(state),
          calculation: 'pending',
        },
        effects: [{ type: 'scheduleRecalculation', revision: inputRevision }],
      };
    }
    // What the service validates changed, but nothing it calculates from.
    case 'editTechnical':
    case 'editConclusion':
    case 'chooseClinic':
      return {
        state: {
          ...state,
          reviewRevision: state.reviewRevision + 1,
          validatedReviewRevision: null,
          emissionID: idAfterEdit(state),
        },
        effects: [],
      };
    case 'retryRecalculation':
      if (state.calculation !== 'failed') return unchanged(state);
      return {
        state: {
          ...state,
          appliedFmfRevision: null,
          validatedReviewRevision: null,
          emissionID: idAfterEdit(state),
          calculation: 'pending',
        },
        effects: [{ type: 'scheduleRecalculation', revision: state.inputRevision }],
      };
    case 'recalculationSucceeded':
      if (action.revision !== state.inputRevision) return unchanged(state);
      return {
        state: { ...state, appliedFmfRevision: action.revision, calculation: 'current' },
        effects: [],
      };
    case 'recalculationIncomplete':
      if (action.revision !== state.inputRevision) return unchanged(state);
      return { state: { ...state, appliedFmfRevision: null, calculation: 'incomplete' }, effects: [] };
    case 'recalculationFailed':
      if (action.revision !== state.inputRevision) return unchanged(state);
      return { state: { ...state, appliedFmfRevision: null, calculation: 'failed' }, effects: [] };
    case 'validationSucceeded':
      if (action.revision !== state.reviewRevision || !calculationsCurrent(state)) return unchanged(state);
      return { state: { ...state, validatedReviewRevision: action.revision }, effects: [] };
    case 'emissionRequested': {
      const offered = typeof action.nextID === 'string' && action.nextID !== '' ? action.nextID : null;
      if (
        state.validatedReviewRevision !== state.reviewRevision ||
        !calculationsCurrent(state) ||
        offered === null ||
        // A report issued already is issued again only once the physician renewed the emission.
        state.emissionOutcome === 'issued'
      ) {
        return unchanged(state);
      }
      // One identifier per validated revision: every retry of it reuses the first.
      const emissionID = state.emissionID ?? offered;
      return { state: { ...state, emissionID }, effects: [{ type: 'generateReport', emissionID }] };
    }
    case 'validationRefused':
      return { state: { ...state, validatedReviewRevision: null }, effects: [] };
    case 'emissionSettled':
      return settleEmission(state, action.settled);
    case 'emissionRenewed':
      if (state.emissionOutcome !== 'issued') return unchanged(state);
      return { state: { ...state, emissionID: null, emissionOutcome: 'open' }, effects: [] };
  }
}

function settleEmission(state: ReviewLifecycle, settled: EmissionSettlement): LifecycleStep {
  switch (settled) {
    case 'failed':
      return unchanged(state);
    case 'unconfirmed':
      if (state.emissionID === null || state.emissionOutcome === 'issued') return unchanged(state);
      return { state: { ...state, emissionOutcome: 'unknown' }, effects: [] };
    case 'conflict':
      if (state.emissionOutcome === 'unknown') {
        // The id was used by the attempt whose answer never came: that attempt issued the report.
        return { state: { ...state, validatedReviewRevision: null, emissionOutcome: 'issued' }, effects: [] };
      }
      // The service knows the id from elsewhere: only a new one can issue.
      return {
        state: { ...state, validatedReviewRevision: null, emissionID: null, emissionOutcome: 'open' },
        effects: [],
      };
    case 'rejected':
      return { state: { ...state, validatedReviewRevision: null }, effects: [] };
  }
}
