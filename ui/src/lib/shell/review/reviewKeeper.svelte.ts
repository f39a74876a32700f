import {
  discardWorksheetFile,
  getMe,
  getReportRevision,
  updateReferencePreferences,
} from '$lib/host/commands';
import { commandErrorMessage } from '$lib/host/errors';
import type { StagedFileView } from '$lib/host/records/files';
import type { PatientRecord } from '$lib/host/records/patients';
import type { MeProfile } from '$lib/host/records/profile';
import type { ReportHistoryEntry, ReportRevision } from '$lib/host/records/reports';
import { Latest, Lifetime } from '$lib/lifetime';
import type { AccountRecords } from '$lib/records';
import type { ReportSchemaDocument } from '$lib/schema/document';
import { findReport } from '$lib/schema/reports';
import type { KeptReviewState } from '../../review/model/keptReview';
import type { EmissionStanding } from '../../review/screen/flow/screenProps';
import { asDocumentReview, buildInitialDraft } from '../../review/model/seed';
import type { ReviewSeed } from '../../review/model/types';
import { todayInSaoPaulo } from '../../review/model/values';
import type { Route } from '../routes';

/** What the new-report screen hands over once a kind is chosen. */
export interface ManualDraft {
  mode: 'manual';
  reportKind: string;
  patient: PatientRecord;
  blankEditor: true;
  initialStyleGuide?: string;
}

/** A review that went back leaves its staged files with the new-report screen. */
export interface AutomaticDraft {
  mode: 'automatic';
  reportKind: string;
  patient: PatientRecord;
  files: StagedFileView[];
}

export type NewReportDraft = ManualDraft | AutomaticDraft;

/** What the shell keeps and the review hosting reads or changes. */
export interface ReviewKeeperShell {
  schema(): ReportSchemaDocument | null;
  /** The session's profile and account records. */
  records(): AccountRecords;
  /**
   * Changes the route once `before` (if any) is done, unless a later navigation, a sign-out
   * or a refused session came first.
   */
  navigate(route: Route, before?: () => Promise<unknown>): Promise<void>;
  /** Puts a schema that was held back while a review was open into use. */
  applyHeldBackSchema(): void;
  /** Reloads profile and schema after an issued report. */
  loadWorkspace(): unknown;
  /** The signed-in session's lifetime, replaced at every sign-in and sign-out. */
  session(): Lifetime;
  /**
   * What a page loaded again would reopen has changed (the page's copy is written again);
   * `urgent`: where the emission stands changed, written at once.
   */
  keptChanged?(urgent?: boolean): void;
  /** Writes the page's copy now; resolves once the host holds it. */
  keepNow?(): Promise<unknown>;
}

export interface ReviewKeeperServices {
  discardWorksheetFile(id: string): Promise<unknown>;
  getReportRevision(id: string): Promise<ReportRevision>;
  getMe(): Promise<MeProfile>;
  updateReferencePreferences(preferences: Record<string, string>): Promise<Record<string, string>>;
}

const defaultHostServices: ReviewKeeperServices = {
  discardWorksheetFile: (id) => discardWorksheetFile(id),
  getReportRevision: (id) => getReportRevision(id),
  getMe: () => getMe(),
  updateReferencePreferences: (preferences) => updateReferencePreferences(preferences),
};

export type RectificationEntry = Pick<ReportHistoryEntry, 'id' | 'report_kind'>;

/** The reopened report is not the kind the history listed: the reply cannot be trusted. */
export class RevisionKindMismatchError extends Error {
  constructor() {
    super('report revision of another kind than its history entry');
    this.name = 'RevisionKindMismatchError';
  }
}

/** Why the open review would be closed. */
export type LeaveReason =
  { kind: 'rectify'; entry: RectificationEntry } | { kind: 'back' } | { kind: 'signOut' };

/** The open review: its seed and the lifetime within which it lives, one for the other. */
export interface OpenReview {
  readonly seed: ReviewSeed;
  readonly lifetime: Lifetime;
  /** Where the review stood when the page before this one ended; null for a review opened here. */
  readonly kept: KeptReviewState | null;
}

/** What the keeper holds of the open review for a page loaded again (its web process ended). */
export interface KeptOpenReview {
  seed: ReviewSeed;
  newReportDraft: NewReportDraft | null;
  handOver: AutomaticDraft | null;
  /** Null until the review's screen started. */
  state: KeptReviewState | null;
}

interface PendingLeave {
  reason: LeaveReason;
  answer(confirmed: boolean): void;
  /** The emission it waited for was refused: the physician decides before the review goes. */
  refused: boolean;
}

/** What the question before leaving speaks of: where the emission stands, or its refusal under the wait. */
export type LeaveStanding = EmissionStanding | 'refused';

/**
 * The shell's hosting of the one open review: which seed it runs, what
 * happens to it and to its staged files on every way out, and the reopening
 * of an issued report for rectification.
 */
export class ReviewKeeper {
  #open = $state.raw<OpenReview | null>(null);
  /** The draft the new-report screen receives as its initial draft. */
  newReportDraft = $state.raw<NewReportDraft | null>(null);
  /** The open review's staged files, kept while it is closed. */
  handOver = $state.raw<AutomaticDraft | null>(null);
  /** The id of the history entry being reopened. */
  rectificationLoading = $state<string | null>(null);
  rectificationError = $state<string | null>(null);
  /** Where the open review's emission stands, as the review last told. */
  reviewEmission = $state<EmissionStanding>('none');
  #pending = $state.raw<PendingLeave | null>(null);
  /** The open review's check in flight, if any: every way out ends it before anything else. */
  #check: Lifetime | null = null;
  /** Reads where the open review's screen stands, for the page's copy. */
  #keptState: (() => KeptReviewState | null) | null = null;

  readonly #shell: ReviewKeeperShell;
  readonly #services: ReviewKeeperServices;
  readonly #today: () => string;
  // Ended by every reset, so that a late reply of an abandoned reopening is ignored.
  readonly #reopening = new Latest(() => this.#shell.session());

  constructor(
    shell: ReviewKeeperShell,
    services: ReviewKeeperServices = defaultHostServices,
    today: () => string = () => todayInSaoPaulo(),
  ) {
    this.#shell = shell;
    this.#services = services;
    this.#today = today;
  }

  /** The open review, whose lifetime is alive for as long as it is open; none while no review is open. */
  get openReview(): OpenReview | null {
    return this.#open;
  }

  /** The seed of the open review; none while no review is open. */
  get reviewSeed(): ReviewSeed | null {
    return this.#open?.seed ?? null;
  }

  get reviewOpen(): boolean {
    return this.#open !== null;
  }

  /** The lifetime of the open review, ended when it closes; none while no review is open. */
  get reviewLifetime(): Lifetime | null {
    return this.#open?.lifetime ?? null;
  }

  /** The open review kept its issued report; nothing is lost by closing it then. */
  get reviewIssued(): boolean {
    return this.reviewOpen && this.reviewEmission === 'issued';
  }

  #openReview(seed: ReviewSeed, kept: KeptReviewState | null = null): void {
    this.#closeReview();
    const open: OpenReview = { seed, lifetime: this.#shell.session().child(), kept };
    this.reviewEmission = 'none';
    this.#open = open;
    // Whatever ends the review's lifetime (its screen gone with the shell, the session over)
    // closes the review with it: a review is never shown again on a lifetime that has ended.
    open.lifetime.onEnd(() => {
      if (this.#open === open) void this.resetReview();
    });
    this.#shell.keptChanged?.();
  }

  #closeReview(): void {
    const open = this.#open;
    this.#open = null;
    this.#check = null;
    this.#keptState = null;
    this.reviewEmission = 'none';
    open?.lifetime.end();
    if (open !== null) this.#shell.keptChanged?.();
  }

  /** The open review's screen, living in `review`, tells how to read where it stands. */
  keepReviewState(review: Lifetime | null, read: () => KeptReviewState | null): void {
    const open = this.#open;
    if (open === null || review === null || open.lifetime !== review || !review.alive) return;
    this.#keptState = read;
    this.#shell.keptChanged?.();
  }

  /**
   * The review living in `review` is about to send its emission: the copy that pins its id
   * reaches the host first, so that a page that ends meanwhile reopens it as of unknown outcome.
   */
  keepNow(review: Lifetime | null): Promise<unknown> {
    const open = this.#open;
    if (open === null || review === null || open.lifetime !== review || !review.alive)
      return Promise.resolve();
    return this.#shell.keepNow?.() ?? Promise.resolve();
  }

  /** Where the open review's screen stands has changed. */
  reviewStateChanged(review: Lifetime | null): void {
    const open = this.#open;
    if (open === null || review === null || open.lifetime !== review || !review.alive) return;
    this.#shell.keptChanged?.();
  }

  /** The open review as a page loaded again would reopen it; none while no review is open. */
  keptReview(): KeptOpenReview | null {
    const open = this.#open;
    if (open === null) return null;
    return {
      seed: open.seed,
      newReportDraft: this.newReportDraft,
      handOver: this.handOver,
      state: this.#keptState?.() ?? open.kept,
    };
  }

  /** Reopens the review the page before this one held, where it stood. */
  reopenKept(kept: KeptOpenReview): void {
    this.newReportDraft = kept.newReportDraft;
    this.handOver = kept.handOver;
    this.#openReview(kept.seed, kept.state);
    if (kept.state !== null)
      this.reviewEmission = kept.state.emission === 'running' ? 'unknown' : kept.state.emission;
  }

  /** Why the open review waits to be closed, while the physician is asked. */
  get pendingLeave(): LeaveReason | null {
    return this.#pending?.reason ?? null;
  }

  /** The history entry waiting for the physician to confirm discarding the open review. */
  get pendingRectification(): RectificationEntry | null {
    const reason = this.#pending?.reason;
    return reason?.kind === 'rectify' ? reason.entry : null;
  }

  /** The header's title while the review is shown. */
  reviewTitle(schema: ReportSchemaDocument | null = this.#shell.schema()): string | null {
    const seed = this.reviewSeed;
    if (seed === null || schema === null) return null;
    return findReport(schema, seed.reportKind)?.title ?? null;
  }

  /** What must happen before the shell changes route. */
  async beforeNavigate(target: Route): Promise<void> {
    if (target !== 'newReport' && !this.reviewOpen) await this.resetReview();
    if (target === 'newReport' && !this.reviewOpen && this.rectificationLoading === null) {
      this.rectificationError = null;
    }
  }

  navigate(target: Route): Promise<void> {
    return this.#shell.navigate(target, () => this.beforeNavigate(target));
  }

  /** Closes the review and the hand-over, discarding their staged files. */
  async resetReview(options: { cancelReopening?: boolean } = {}): Promise<void> {
    if (options.cancelReopening ?? true) {
      this.#reopening.end();
      this.rectificationLoading = null;
      this.rectificationError = null;
      this.#answerPending(false);
    }
    const draft = this.newReportDraft;
    const files = this.handOver?.files ?? (draft?.mode === 'automatic' ? draft.files : []);
    this.handOver = null;
    this.newReportDraft = null;
    this.#closeReview();
    this.#shell.applyHeldBackSchema();
    await Promise.all(
      files.map((file) => this.#services.discardWorksheetFile(file.id).catch(() => undefined)),
    );
  }

  /** Opens a new report's review from the kind chosen on the new-report screen. */
  openNewReport(draft: ManualDraft): void {
    const schema = this.#shell.schema();
    if (schema === null) return;
    const preferences = this.#shell.records().profile?.reference_preferences ?? {};
    const seed = buildInitialDraft(
      schema,
      draft.reportKind,
      draft.patient,
      preferences,
      null,
      null,
      this.#today(),
    );
    this.newReportDraft = draft;
    this.handOver = null;
    this.#openReview(asDocumentReview(seed, draft.initialStyleGuide));
  }

  /** The review's files after a reading: kept for the new-report screen should the review go back. */
  keepAttachments(files: readonly StagedFileView[]): void {
    const seed = this.reviewSeed;
    if (seed === null) return;
    const draft: AutomaticDraft = {
      mode: 'automatic',
      reportKind: seed.reportKind,
      patient: seed.patient,
      files: [...files],
    };
    this.handOver = draft;
    this.newReportDraft = draft;
  }

  async goBack(): Promise<void> {
    const open = this.#open;
    if (!(await this.leaveReview({ kind: 'back' })) || this.#open !== open) return;
    if (this.reviewSeed?.rectification) {
      await this.backToHistory();
      return;
    }
    // The new-report screen returns with the draft, so its staged files stay staged.
    this.handOver = null;
    this.#closeReview();
  }

  /**
   * The review living in `review` tells where its emission stands; only the open one may. A way
   * out waiting for a running emission goes on once nothing is at stake, or asks.
   */
  markEmission(review: Lifetime | null, standing: EmissionStanding): void {
    const open = this.#open;
    if (open === null || review === null || open.lifetime !== review || !review.alive) return;
    const before = this.reviewEmission;
    this.reviewEmission = standing;
    if (before !== standing) this.#shell.keptChanged?.(true);
    const pending = this.#pending;
    if (pending === null) return;
    if (before === 'running' && standing === 'none') {
      // Refused: the review stays, with the refusal on it, until the physician decides.
      this.#pending = { ...pending, refused: true };
    } else if (!pending.refused && !this.#asks(pending.reason)) this.#answerPending(true);
  }

  /** The review living in `review` starts a check, which leads to its emission. */
  markCheck(review: Lifetime | null, check: Lifetime): void {
    const open = this.#open;
    if (open === null || review === null || open.lifetime !== review || !review.alive) {
      check.end();
      return;
    }
    this.#check = check;
  }

  /**
   * Ends the open review's check in flight: nothing more is sent for it. Every way out does
   * this first (and a withdrawn consent), so that no emission follows a request to leave.
   */
  endCheck(): void {
    const check = this.#check;
    this.#check = null;
    check?.end();
  }

  /** What the question before leaving speaks of. */
  get leaveStanding(): LeaveStanding {
    return this.#pending?.refused === true ? 'refused' : this.reviewEmission;
  }

  /** Closing the open review for `reason` needs the physician's word first. */
  #asks(reason: LeaveReason): boolean {
    if (!this.reviewOpen) return false;
    switch (this.reviewEmission) {
      case 'issued':
        return false;
      case 'none':
        // A plain review loses only what was typed: asked before another report replaces it.
        return reason.kind === 'rectify';
      default:
        // Running, or the report may be (or is) issued under this review's id.
        return true;
    }
  }

  /**
   * Resolves true once the open review may be closed for `reason`: at once when nothing is at
   * stake; otherwise when the physician confirms, after a running emission has answered.
   */
  leaveReview(reason: LeaveReason): Promise<boolean> {
    this.endCheck();
    if (!this.#asks(reason)) return Promise.resolve(true);
    // A newer request replaces one still waiting.
    this.#answerPending(false);
    return new Promise((resolve) => {
      this.#pending = { reason, answer: resolve, refused: false };
    });
  }

  /** The physician's answer to the question before leaving; a yes while the emission runs is ignored. */
  answerLeaving(confirmed: boolean): void {
    if (confirmed && this.leaveStanding === 'running') return;
    this.#answerPending(confirmed);
  }

  async leaveIssued(): Promise<void> {
    const rectification = this.reviewSeed?.rectification != null;
    const session = this.#shell.session();
    await this.#shell.navigate(rectification ? 'reports' : 'home', () => this.resetReview());
    if (session.alive) await this.#shell.loadWorkspace();
  }

  /** The balance after an emission (null: unknown), then the profile as the service has it. */
  reloadProfile(balanceCents: number | null): Promise<void> {
    return this.#shell.records().reloadAfterEmission(balanceCents, () => this.#services.getMe());
  }

  /**
   * Saves a reference chosen in the review as the physician's preference, in the session's
   * records. Failures go back to the review, or to the shell once the review has closed.
   */
  async saveReference(key: string, value: string): Promise<void> {
    await this.#shell
      .records()
      .choosePreference(this.reviewLifetime, key, value, (preferences) =>
        this.#services.updateReferencePreferences(preferences),
      );
  }

  /** "Voltar ao histórico", and the way back of a rectification. */
  backToHistory(): Promise<void> {
    return this.#shell.navigate('reports', () => this.resetReview());
  }

  /**
   * Reopens an issued report for rectification. An open review is discarded only once
   * nothing is at stake or the physician confirms it.
   */
  async reopenForRectification(entry: RectificationEntry): Promise<void> {
    if (!this.#accepts(entry)) return;
    if (this.reviewOpen) {
      const confirmed = await this.leaveReview({ kind: 'rectify', entry });
      if (!confirmed || !this.#accepts(entry)) return;
    }
    await this.#reopen(entry);
  }

  #accepts(entry: RectificationEntry): boolean {
    return (
      this.#shell.schema() !== null &&
      typeof entry.report_kind === 'string' &&
      entry.report_kind !== '' &&
      entry.id !== this.rectificationLoading
    );
  }

  #answerPending(confirmed: boolean): void {
    const pending = this.#pending;
    if (pending === null) return;
    this.#pending = null;
    pending.answer(confirmed);
  }

  #reopen(entry: RectificationEntry): Promise<void> {
    const request = this.#reopening.begin();
    this.rectificationError = null;
    this.rectificationLoading = entry.id;
    void this.#shell.navigate('newReport');
    return request.run(() => this.#reopenWithin(request, entry));
  }

  async #reopenWithin(request: Lifetime, entry: RectificationEntry): Promise<void> {
    await request.answer(this.resetReview({ cancelReopening: false }));
    try {
      const revision = await request.answer(this.#services.getReportRevision(entry.id));
      if (revision.report_kind !== entry.report_kind) throw new RevisionKindMismatchError();
      const schema = this.#shell.schema();
      if (schema === null) throw new Error('no report schema');
      const seed = buildInitialDraft(
        schema,
        revision.report_kind,
        revision.patient,
        this.#shell.records().profile?.reference_preferences ?? {},
        { reportID: revision.report_id, reportKind: revision.report_kind, kind: null },
        {
          context: revision.context,
          extracted: revision.extracted,
          conclusionOverride: revision.conclusion_override,
          clinic: revision.clinic ?? null,
        },
        this.#today(),
      );
      this.#openReview(seed);
    } catch (failure) {
      this.rectificationError = commandErrorMessage(failure);
    }
    this.rectificationLoading = null;
    request.end();
  }
}
