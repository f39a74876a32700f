import { discardWorksheetFile, getMe, getReportRevision, updateReferencePreferences } from '$lib/host/commands';
import { commandErrorMessage } from '$lib/host/errors';
import type { StagedFileView } from '$lib/host/records/files';
import type { PatientRecord } from '$lib/host/records/patients';
import type { MeProfile } from '$lib/host/records/profile';
import type { ReportHistoryEntry, ReportRevision } from '$lib/host/records/reports';
import type { ReportSchemaDocument } from '$lib/schema/document';
import { findReport } from '$lib/schema/reports';
import { asDocumentReview, buildInitialDraft } from './seed';
import type { ReviewSeed } from './types';
import { todayInSaoPaulo } from './values';

export type ShellRoute = 'home' | 'newReport' | 'reports' | 'patients' | 'settings' | 'clinic' | 'training';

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
export interface ReviewHostShell {
  schema(): ReportSchemaDocument | null;
  profile(): MeProfile | null;
  setProfile(profile: MeProfile): void;
  setRoute(route: ShellRoute): void;
  /** Puts a schema that was held back while a review was open into use. */
  applyHeldBackSchema(): void;
  /** Reloads profile and schema after an issued report. */
  loadWorkspace(): unknown;
  /** Changes with every sign-in and sign-out: an answer of an earlier session is dropped. */
  sessionEpoch(): number;
}

export interface ReviewHostServices {
  discardWorksheetFile(id: string): Promise<unknown>;
  getReportRevision(id: string): Promise<ReportRevision>;
  getMe(): Promise<MeProfile>;
  updateReferencePreferences(preferences: Record<string, string>): Promise<Record<string, string>>;
}

const defaultHostServices: ReviewHostServices = {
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

interface PendingConfirmation {
  entry: RectificationEntry;
  answer(confirmed: boolean): void;
}

/**
 * The shell's hosting of the one open review: which seed it runs, what
 * happens to it and to its staged files on every way out, and the reopening
 * of an issued report for rectification.
 */
export class ReviewHost {
  /** The seed of the open review; none while no review is open. */
  reviewSeed = $state.raw<ReviewSeed | null>(null);
  /** The draft the new-report screen receives as its initial draft. */
  newReportDraft = $state.raw<NewReportDraft | null>(null);
  /** The open review's staged files, kept while it is closed. */
  handOver = $state.raw<AutomaticDraft | null>(null);
  /** The id of the history entry being reopened. */
  rectificationLoading = $state<string | null>(null);
  rectificationError = $state<string | null>(null);
  /** Set once the open review kept its issued report; nothing is lost by closing it then. */
  reviewIssued = $state(false);
  #pending = $state.raw<PendingConfirmation | null>(null);

  readonly #shell: ReviewHostShell;
  readonly #services: ReviewHostServices;
  readonly #today: () => string;
  // Raised by every reset, so that a late reply of an abandoned reopening is ignored.
  #reopenCounter = 0;
  #preferenceRequest = 0;
  #profileRequest = 0;
  /**
   * Preferences asked for and not yet confirmed, so overlapping saves build on one another;
   * only within the session that asked for them.
   */
  #requestedPreferences: { epoch: number; preferences: Record<string, string> } | null = null;

  constructor(
    shell: ReviewHostShell,
    services: ReviewHostServices = defaultHostServices,
    today: () => string = () => todayInSaoPaulo(),
  ) {
    this.#shell = shell;
    this.#services = services;
    this.#today = today;
  }

  get reviewOpen(): boolean {
    return this.reviewSeed !== null;
  }

  /** The history entry waiting for the physician to confirm discarding the open review. */
  get pendingRectification(): RectificationEntry | null {
    return this.#pending?.entry ?? null;
  }

  /** The header's title while the review is shown. */
  reviewTitle(schema: ReportSchemaDocument | null = this.#shell.schema()): string | null {
    const seed = this.reviewSeed;
    if (seed === null || schema === null) return null;
    return findReport(schema, seed.reportKind)?.title ?? null;
  }

  /** What must happen before the shell changes route. */
  async beforeNavigate(target: ShellRoute): Promise<void> {
    if (target !== 'newReport' && !this.reviewOpen) await this.resetReview();
    if (target === 'newReport' && !this.reviewOpen && this.rectificationLoading === null) {
      this.rectificationError = null;
    }
  }

  async navigate(target: ShellRoute): Promise<void> {
    await this.beforeNavigate(target);
    this.#shell.setRoute(target);
  }

  /** Closes the review and the hand-over, discarding their staged files. */
  async resetReview(options: { cancelReopening?: boolean } = {}): Promise<void> {
    if (options.cancelReopening ?? true) {
      this.#reopenCounter += 1;
      this.rectificationLoading = null;
      this.rectificationError = null;
      this.#answerPending(false);
    }
    const draft = this.newReportDraft;
    const files = this.handOver?.files ?? (draft?.mode === 'automatic' ? draft.files : []);
    this.handOver = null;
    this.newReportDraft = null;
    this.reviewSeed = null;
    this.reviewIssued = false;
    this.#shell.applyHeldBackSchema();
    await Promise.all(files.map((file) => this.#services.discardWorksheetFile(file.id).catch(() => undefined)));
  }

  /** Opens a new report's review from the kind chosen on the new-report screen. */
  onprepared(draft: ManualDraft): void {
    const schema = this.#shell.schema();
    if (schema === null) return;
    const preferences = this.#shell.profile()?.reference_preferences ?? {};
    const seed = buildInitialDraft(schema, draft.reportKind, draft.patient, preferences, null, null, this.#today());
    this.newReportDraft = draft;
    this.handOver = null;
    this.reviewIssued = false;
    this.reviewSeed = asDocumentReview(seed, draft.initialStyleGuide);
  }

  /** The review's files after a reading: kept for the new-report screen should the review go back. */
  onattachments(files: readonly StagedFileView[]): void {
    const seed = this.reviewSeed;
    if (seed === null) return;
    const draft: AutomaticDraft = { mode: 'automatic', reportKind: seed.reportKind, patient: seed.patient, files: [...files] };
    this.handOver = draft;
    this.newReportDraft = draft;
  }

  async onback(): Promise<void> {
    if (this.reviewSeed?.rectification) {
      await this.backToHistory();
      return;
    }
    // The new-report screen returns with the draft, so its staged files stay staged.
    this.handOver = null;
    this.reviewSeed = null;
    this.reviewIssued = false;
  }

  markIssued(): void {
    if (this.reviewOpen) this.reviewIssued = true;
  }

  async onfinished(): Promise<void> {
    const rectification = this.reviewSeed?.rectification != null;
    await this.resetReview();
    this.#shell.setRoute(rectification ? 'reports' : 'home');
    await this.#shell.loadWorkspace();
  }

  /** The balance after an emission (null: unknown), then the profile as the service has it. */
  async onbalance(balanceCents: number | null): Promise<void> {
    const profile = this.#shell.profile();
    if (balanceCents !== null && profile !== null) {
      this.#shell.setProfile({ ...profile, account: { ...profile.account, balance_cents: balanceCents } });
    }
    const request = ++this.#profileRequest;
    const epoch = this.#shell.sessionEpoch();
    try {
      const fresh = await this.#services.getMe();
      if (request === this.#profileRequest && epoch === this.#shell.sessionEpoch()) this.#shell.setProfile(fresh);
    } catch {
      // The balance given by the review stands.
    }
  }

  /**
   * Saves a reference chosen in the review as the physician's preference.
   * Saves may overlap: each builds on the ones still running, and only the
   * reply of the newest is kept, so a late reply cannot bring back older
   * preferences. A reply that arrives in another session than the one that
   * asked changes nothing. Failures go back to the review.
   */
  async onreference(key: string, value: string): Promise<void> {
    const profile = this.#shell.profile();
    if (profile === null) return;
    const epoch = this.#shell.sessionEpoch();
    const running = this.#requestedPreferences?.epoch === epoch ? this.#requestedPreferences.preferences : null;
    const preferences = { ...(running ?? profile.reference_preferences), [key]: value };
    this.#requestedPreferences = { epoch, preferences };
    const request = ++this.#preferenceRequest;
    const current = () => request === this.#preferenceRequest && epoch === this.#shell.sessionEpoch();
    try {
      const saved = await this.#services.updateReferencePreferences(preferences);
      if (!current()) return;
      this.#requestedPreferences = null;
      const shown = this.#shell.profile();
      if (shown !== null) this.#shell.setProfile({ ...shown, reference_preferences: { ...saved } });
    } catch (failure) {
      if (current()) this.#requestedPreferences = null;
      throw failure;
    }
  }

  onnavigate(route: ShellRoute): Promise<void> {
    return this.navigate(route);
  }

  /** "Voltar ao histórico", and the way back of a rectification. */
  async backToHistory(): Promise<void> {
    await this.resetReview();
    this.#shell.setRoute('reports');
  }

  /**
   * Reopens an issued report for rectification. An open review that was not
   * issued is discarded only once the physician confirms it.
   */
  async reopenForRectification(entry: RectificationEntry): Promise<void> {
    if (!this.#accepts(entry)) return;
    if (this.reviewOpen && !this.reviewIssued) {
      const confirmed = await this.#ask(entry);
      if (!confirmed || !this.#accepts(entry)) return;
    }
    await this.#reopen(entry);
  }

  confirmRectification(): void {
    this.#answerPending(true);
  }

  cancelRectification(): void {
    this.#answerPending(false);
  }

  #accepts(entry: RectificationEntry): boolean {
    return (
      this.#shell.schema() !== null &&
      typeof entry.report_kind === 'string' &&
      entry.report_kind !== '' &&
      entry.id !== this.rectificationLoading
    );
  }

  #ask(entry: RectificationEntry): Promise<boolean> {
    // A newer request replaces one still waiting.
    this.#answerPending(false);
    return new Promise((resolve) => {
      this.#pending = { entry, answer: resolve };
    });
  }

  #answerPending(confirmed: boolean): void {
    const pending = this.#pending;
    if (pending === null) return;
    this.#pending = null;
    pending.answer(confirmed);
  }

  async #reopen(entry: RectificationEntry): Promise<void> {
    const mine = ++this.#reopenCounter;
    this.rectificationError = null;
    this.rectificationLoading = entry.id;
    this.#shell.setRoute('newReport');
    await this.resetReview({ cancelReopening: false });
    if (mine !== this.#reopenCounter) return;
    try {
      const revision = await this.#services.getReportRevision(entry.id);
      if (mine !== this.#reopenCounter) return;
      if (revision.report_kind !== entry.report_kind) throw new RevisionKindMismatchError();
      const schema = this.#shell.schema();
      if (schema === null) throw new Error('no report schema');
      this.reviewSeed = buildInitialDraft(
        schema,
        revision.report_kind,
        revision.patient,
        this.#shell.profile()?.reference_preferences ?? {},
        { reportID: revision.report_id, reportKind: revision.report_kind, kind: null },
        {
          context: revision.context,
          extracted: revision.extracted,
          conclusionOverride: revision.conclusion_override,
          clinic: revision.clinic ?? null,
        },
        this.#today(),
      );
      this.reviewIssued = false;
    } catch (failure) {
      if (mine === this.#reopenCounter) this.rectificationError = commandErrorMessage(failure);
    } finally {
      if (mine === this.#reopenCounter) this.rectificationLoading = null;
    }
  }
}
