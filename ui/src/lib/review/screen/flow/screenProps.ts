import type { StagedFileView } from '$lib/host/records/files';
import type { Lifetime } from '$lib/lifetime';
import type { ReportSchemaDocument } from '$lib/schema/document';
import type { KeptReviewState } from '../../model/keptReview';
import type { ReviewSeed, ReviewServices } from '../../model/types';

/**
 * Where the review's emission stands, as the shell must know it before anything closes the
 * review: nothing sent or nothing at stake ("none"), an emission running, one whose outcome is
 * unknown (the report may be issued and charged), one the service proved issued by refusing
 * the corrected review under its id, and the report issued and shown.
 */
export type EmissionStanding = 'none' | 'running' | 'unknown' | 'issuedEarlier' | 'issued';

/** What the flow needs of the screen's properties; read on every use, since they change. */
export interface ReviewScreenProps {
  seed: ReviewSeed;
  schema: ReportSchemaDocument;
  services: ReviewServices;
  /** The review's lifetime (the shell's, inside the session); ended at the latest when the flow is disposed. */
  lifetime?: Lifetime;
  /** The state the same review's screen kept before its page ended: the review reopens there. */
  kept?: KeptReviewState | null;
  /** Told what to keep of the review, at every change (the page keeps it in the host's memory). */
  /** Writes what a page loaded again would reopen now; resolves once it is kept. */
  keepNow?(): Promise<unknown>;
  nextEmissionID(): string;
  onback(): void;
  onbalance(balanceCents: number | null): void;
  /** Told at every change of where the emission stands. */
  onemission?(standing: EmissionStanding): void;
  /**
   * Told as a check starts (the results waited for, the patient resolved, the service's check),
   * which leads to the emission by itself in a written review: ending it stops it there.
   */
  oncheck?(check: Lifetime): void;
  onreference(key: string, value: string): unknown;
  onattachments(files: StagedFileView[]): void;
  /**
   * Brings an element into view and focuses it once the screen has rendered
   * the change, unless the focus has moved since `since` (by default the focus
   * at the call) held it.
   */
  focusElement?(id: string, since?: Element | null): Promise<void>;
  /** The focus as when the review is shown again. */
  focusOnActivation?(): Promise<void>;
}
