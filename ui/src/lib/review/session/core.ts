import type { StagedFileView } from '$lib/host/records/files';
import type { LifecycleAction, LifecycleEffect } from '../model/lifecycle';
import type { ConclusionHistoryEntry, ReviewSeed, ReviewServices, ReviewSnapshot } from '../model/types';

/**
 * What the session lends the parts carved out of it (the reading of the exam, the
 * validation): its state, read anew at every use, and the steps by which it changes it.
 */
export interface SessionCore {
  readonly seed: ReviewSeed;
  readonly services: ReviewServices;
  readonly snapshot: ReviewSnapshot;
  readonly disposed: boolean;
  readonly isDictatingConclusion: boolean;
  readonly requiresRectificationKind: boolean;
  publish(): void;
  dispatch(action: LifecycleAction): LifecycleEffect[];
  /** An edit of the clinical input: voids the validation and schedules a recalculation after `delay`. */
  clinicalEdit(delay: number): void;
  /** Changes the conclusion without publishing; false when the text is the same. */
  setConclusion(text: string, recordUndo: boolean): boolean;
  recordReading(entry: ConclusionHistoryEntry): void;
  /** Discards a staged file once, whoever asks again. */
  discard(file: StagedFileView): void;
}
