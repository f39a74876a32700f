import type { IssuedReport } from '$lib/host/records/reports';
import type { EmissionStanding } from '../screen/flow/screenProps';
import type { ReviewSnapshot } from './types';
import { copyJson } from './values';

/**
 * What a review screen keeps of itself so that a page loaded again (its web process ended)
 * reopens it where it stood: the session's state, the screen's steps, its notices and where
 * the emission stands.
 */
export interface KeptReviewState {
  snapshot: ReviewSnapshot;
  /** A written review's patient step is open over the paper. */
  patientStep: boolean;
  /** A written review's clinic was chosen. */
  clinicChosen: boolean;
  notice: string | null;
  keptNotice: string | null;
  emission: EmissionStanding;
  /** The report issued and shown (its PDF stays in the host's store). */
  issued: IssuedReport | null;
}

/**
 * The session's state as it is kept: without the undo histories (the largest part, and a page
 * loaded again starts its undo anew) and without what a page that ended was still waiting for
 * (a check, a reading), which the new page does not wait for.
 */
export function keptSnapshot(snapshot: ReviewSnapshot): ReviewSnapshot {
  return {
    ...copyJson({ ...snapshot, undoHistory: [], redoHistory: [] }),
    validating: false,
    readingAdditional: false,
  };
}

/**
 * The state a reopened review starts from. An emission that was out when the page ended may
 * have issued and charged the report: its id stays pinned and its outcome is unknown, as after
 * any emission whose answer never came, so that sending it again lets the service answer with
 * the report it issued rather than charge another.
 */
export function reopenedSnapshot(kept: KeptReviewState): ReviewSnapshot {
  const snapshot = keptSnapshot(kept.snapshot);
  const lifecycle = snapshot.lifecycle;
  if (kept.emission === 'running' && lifecycle.emissionID !== null && lifecycle.emissionOutcome === 'open') {
    snapshot.lifecycle = { ...lifecycle, emissionOutcome: 'unknown' };
  }
  return snapshot;
}
