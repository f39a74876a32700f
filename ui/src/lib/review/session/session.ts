import type { StagedFileView } from '$lib/host/records/files';
import type { ClinicRecord } from '$lib/host/records/profile';
import { Latest, Lifetime } from '$lib/lifetime';
import type { ReportSchemaDocument } from '$lib/schema/document';
import { valueOf } from '$lib/schema/values';
import {
  RECALCULATION_DEBOUNCE_MS,
  RECALCULATION_FAILED_MESSAGE,
  RECALCULATION_INCOMPLETE_MESSAGE,
} from '../model/constants';
import {
  initialLifecycle,
  reduceReviewLifecycle,
  type LifecycleAction,
  type LifecycleEffect,
} from '../model/lifecycle';
import type { EmissionSessionStep } from '../model/emissionOutcome';
import { copySnapshot, initialSnapshot, takeScan } from '../model/snapshot';
import type { RectificationKind, ReviewSeed, ReviewServices, ReviewSnapshot } from '../model/types';
import {
  changedKeys,
  copyJson,
  isPlainMap,
  sameJson,
  setExtractedValue,
  syncContextFromExtracted,
  trimOrNull,
  type ValueMap,
} from '../model/values';
import { ConclusionHistory } from './conclusionHistory';
import type { SessionCore } from './core';
import { readAdditionalFiles } from './reading';
import { defaultReviewServices } from './services';
import { globalTimers, type SessionTimers } from './timers';
import { askValidation, resolvesPatientInline, validateForReview } from './validation';
import { Wakeups } from './wakeups';

/**
 * The state of one open review, published as a frozen copy at every change.
 * What counts for the emission (the revisions, whether the results and the
 * validation are current, the emission id and what is known of its outcome)
 * changes only through the lifecycle reducer; the session keeps the rest (the
 * values, the issues, the flags the screen shows) itself. Answers of the
 * service are applied only while the revision they were asked for is still the
 * newest, and a reading of further files only while it is the newest one.
 * The reading and the validation live beside this file (`reading.ts`,
 * `validation.ts`).
 */
export class ReviewSession {
  readonly seed: ReviewSeed;
  readonly services: ReviewServices;
  readonly changed: (snapshot: ReviewSnapshot) => void;
  readonly debounceMilliseconds: number;
  /** Set by the screen while dictation or conclusion generation runs. */
  isDictatingConclusion = false;
  snapshot: ReviewSnapshot;
  timer: unknown = null;
  bootstrapped = false;
  disposed = false;
  readonly requiresRectificationKind: boolean;
  readonly #timers: SessionTimers;
  /** The input revision the waiting recalculation is for. */
  #waitingRevision = 0;
  /** Those waiting for the current input's results (`calculationSettled`), woken at every change. */
  readonly #changes = new Wakeups();
  readonly #discarded = new Set<string>();
  readonly #history: ConclusionHistory;
  /** Ended with the session: a reading of further files lives inside it, the newest only. */
  readonly #lifetime = new Lifetime();
  readonly #readings = new Latest(this.#lifetime);
  readonly #core: SessionCore;

  constructor(
    seed: ReviewSeed,
    services: ReviewServices = defaultReviewServices,
    changed: (snapshot: ReviewSnapshot) => void = () => {},
    debounceMilliseconds: number = RECALCULATION_DEBOUNCE_MS,
    timers: SessionTimers = globalTimers,
    /** The state of the same review kept by a page that ended (`reopenedSnapshot`). */
    reopened: ReviewSnapshot | null = null,
  ) {
    this.seed = seed;
    this.services = services;
    this.changed = changed;
    this.debounceMilliseconds = debounceMilliseconds;
    this.#timers = timers;
    this.requiresRectificationKind = seed.rectification !== null;
    this.snapshot = reopened ?? initialSnapshot(seed, initialLifecycle(seed.requiresGestationalContext));
    // A reopened review began before: nothing is sent for it by itself.
    this.bootstrapped = reopened !== null;
    this.#history = new ConclusionHistory(
      () => this.snapshot,
      () => timers.now?.() ?? Date.now(),
      (id) => this.#discard(id),
    );
    this.#core = this.#lendCore();
  }

  /**
   * The review's state as it is now, frozen: also right after an await, when
   * the copy the session last published may no longer be the newest.
   */
  current(): ReviewSnapshot {
    return copySnapshot(this.snapshot);
  }

  /** A document review writes the whole report body; a form review only its conclusion. */
  get isDocumentReview(): boolean {
    return typeof this.seed.context.document_body === 'string';
  }

  applyClinics(clinics: readonly ClinicRecord[]): void {
    const list = copyJson([...clinics]);
    const restored = this.seed.restoredClinic;
    if (restored !== null && !list.some((clinic) => clinic.id === restored.id)) list.push(copyJson(restored));
    const state = this.snapshot;
    state.clinics = list;
    if (state.selectedClinicID === null) {
      state.selectedClinicID =
        restored?.id ?? list.find((clinic) => clinic.is_active)?.id ?? list[0]?.id ?? null;
    }
    this.#publish();
  }

  /** The clinic is sent with the validation, so choosing another one voids it. */
  selectClinic(id: string | null): void {
    if (id === this.snapshot.selectedClinicID) return;
    this.snapshot.selectedClinicID = id;
    this.#touch();
    this.#dispatch({ type: 'chooseClinic' });
    this.#publish();
  }

  bootstrapIfNeeded(): void {
    if (this.bootstrapped || this.disposed) return;
    this.bootstrapped = true;
    const state = this.snapshot;
    const defaulted = new Set(state.defaultedKeys);
    state.derivedValues = state.derivedValues.filter(
      (derived) => !derived.premises.some((premise) => defaulted.has(premise.field)),
    );
    this.#touch();
    const effects = this.#dispatch({ type: 'editClinical' });
    state.recalculationMessage = null;
    this.#handleEffects(effects, 0);
    this.#publish();
  }

  /**
   * A reopened review whose results were being calculated when its page ended asks for them
   * again: nobody else would, and its check waits for them.
   */
  resumeCalculation(): void {
    const lifecycle = this.snapshot.lifecycle;
    if (this.disposed || lifecycle.calculation !== 'pending') return;
    this.#handleEffects([{ type: 'scheduleRecalculation', revision: lifecycle.inputRevision }], 0);
  }

  editClinical(key: string, value: unknown): void {
    const state = this.snapshot;
    const values = setExtractedValue(state.extracted, key, copyJson(value));
    if (sameJson(values, state.extracted)) {
      if (state.defaultedKeys.includes(key)) {
        state.defaultedKeys = state.defaultedKeys.filter((item) => item !== key);
        this.#publish();
      }
      return;
    }
    const changed = new Set(changedKeys(state.extracted, values));
    state.extracted = values;
    state.authoredKeys = [
      ...state.authoredKeys,
      ...[...changed].filter((item) => !state.authoredKeys.includes(item)),
    ];
    state.derivedValues = state.derivedValues.filter(
      (derived) => !derived.premises.some((premise) => changed.has(premise.field)),
    );
    state.defaultedKeys = state.defaultedKeys.filter((item) => !changed.has(item));
    state.context = syncContextFromExtracted(state.context, values);
    this.#clinicalEdit(this.debounceMilliseconds);
  }

  /**
   * The physician typed into the key's input a text that is not a value yet (a
   * half-typed date): the key is theirs, and a reading asked for before does
   * not replace it.
   */
  claimTyped(key: string): void {
    const state = this.snapshot;
    if (!state.authoredKeys.includes(key)) state.authoredKeys = [...state.authoredKeys, key];
  }

  editTechnical(technical: unknown): void {
    const state = this.snapshot;
    if (sameJson(technical, valueOf(state.context, 'technical'))) return;
    state.context = { ...state.context, technical: copyJson(technical) };
    this.#technicalEdit();
  }

  setRectificationKind(kind: RectificationKind | null): void {
    if (!this.requiresRectificationKind || kind === this.snapshot.rectificationKind) return;
    this.snapshot.rectificationKind = kind;
    this.#technicalEdit();
  }

  editReference(key: string, value: string | null): void {
    const state = this.snapshot;
    const previous = valueOf(state.context, 'references');
    const references: ValueMap = isPlainMap(previous) ? { ...previous } : {};
    if (value === null) delete references[key];
    else references[key] = value;
    if (sameJson(references, isPlainMap(previous) ? previous : {})) return;
    state.context = { ...state.context, references };
    this.#clinicalEdit(this.debounceMilliseconds);
  }

  editConclusion(text: string, recordUndo = true): void {
    if (this.#setConclusion(text, recordUndo)) this.#publish();
  }

  prependScannedMeasurements(text: string, recordUndo = true): void {
    if (text.trim() === '') return;
    const old = this.snapshot.conclusionOverride ?? '';
    this.editConclusion(old.trim() === '' ? text : `${text}\n\n${old}`, recordUndo);
  }

  undoConclusion(): void {
    this.#travel('undo');
  }

  redoConclusion(): void {
    this.#travel('redo');
  }

  setLocalInputError(key: string, message: string | null | undefined): void {
    const errors = this.snapshot.localInputErrors;
    if (message === null || message === undefined || message === '') {
      if (!Object.hasOwn(errors, key)) return;
      const rest = { ...errors };
      delete rest[key];
      this.snapshot.localInputErrors = rest;
      this.#publish();
      return;
    }
    if (valueOf(errors, key) === message) return;
    this.snapshot.localInputErrors = { ...errors, [key]: message };
    this.#technicalEdit();
  }

  retryRecalculation(): void {
    if (this.snapshot.lifecycle.calculation !== 'failed') return;
    const effects = this.#dispatch({ type: 'retryRecalculation' });
    this.snapshot.recalculationMessage = null;
    this.#handleEffects(effects, 0);
    this.#publish();
  }

  /** No rectification and no real patient yet: the physician identifies the patient on the review. */
  resolvesPatientInline(): boolean {
    return resolvesPatientInline(this.seed);
  }

  /** See `validateForReview` beside this file. */
  validateForReview(going: () => boolean = () => true): Promise<boolean> {
    return validateForReview(this.#core, going);
  }

  returnToForm(): void {
    if (!this.snapshot.finalReviewOpen) return;
    this.snapshot.finalReviewOpen = false;
    this.#publish();
  }

  /** The emission identifier to send, or null when the current revision may not be issued. */
  requestEmission(nextID: string | null | undefined): string | null {
    if (this.isDictatingConclusion || this.snapshot.readingAdditional || this.disposed) return null;
    if (this.requiresRectificationKind && this.snapshot.rectificationKind === null) return null;
    const effects = this.#dispatch({ type: 'emissionRequested', nextID });
    this.#publish();
    const generate = effects.find((effect) => effect.type === 'generateReport');
    return generate?.emissionID ?? null;
  }

  /**
   * How a failed emission settled, in one step: a failure leaves the validation
   * standing and the retry reuses the id; after an unconfirmed one the report
   * may have been issued, so the id stays across edits too; a conflict (the
   * service refused the id) means a new id next time, or, when an attempt of
   * unknown outcome used it, that the report is issued; a rejection voids the
   * validation and shows the service's issues.
   */
  settleEmission(step: EmissionSessionStep): void {
    this.#dispatch({ type: 'emissionSettled', settled: step.kind });
    if (step.kind === 'rejected') this.snapshot.issues = copyJson([...step.issues]);
    if (step.kind === 'conflict' || step.kind === 'rejected') this.snapshot.finalReviewOpen = false;
    this.#publish();
  }

  /** The physician chose to issue anew a report whose earlier attempt was issued: a new id, and a new charge. */
  emissionRenewed(): void {
    this.#dispatch({ type: 'emissionRenewed' });
    this.#publish();
  }

  /**
   * Reads the whole exam again with further files the physician picks (see
   * `readAdditionalFiles`); a reading started later, or the end of the session,
   * overtakes it.
   */
  appendMeasurements(schema: ReportSchemaDocument): Promise<StagedFileView[] | null> {
    if (this.seed.rectification !== null || this.snapshot.readingAdditional || this.disposed)
      return Promise.resolve(null);
    const reading = this.#readings.begin();
    return readAdditionalFiles(this.#core, schema, () => this.disposed || !reading.alive);
  }

  /** The results of the current input are being calculated: a recalculation waits or runs for it. */
  get calculating(): boolean {
    return !this.disposed && this.snapshot.lifecycle.calculation === 'pending';
  }

  /**
   * Resolves once the current input's results are in (current, incomplete or
   * failed) or the session has ended. A recalculation still waiting for the
   * end of a burst of typing is sent at once: whoever waits is done typing.
   * Edits made meanwhile are waited for too.
   */
  async calculationSettled(): Promise<void> {
    while (this.calculating) {
      if (this.timer !== null) {
        this.#cancelTimer();
        void this.#recalculate(this.#waitingRevision);
      }
      await this.#changes.next();
    }
  }

  /** Ends the session: nothing is published afterwards, and files only the histories held are discarded. */
  dispose(): void {
    if (this.disposed) return;
    this.#history.clear();
    this.disposed = true;
    this.#lifetime.end();
    this.#cancelTimer();
    this.#changes.wake();
  }

  // ── internals ────────────────────────────────────────────────────────

  #lendCore(): SessionCore {
    // eslint-disable-next-line @typescript-eslint/no-this-alias -- the getters read the session's fields as they are at each use
    const session = this;
    return {
      seed: session.seed,
      services: session.services,
      requiresRectificationKind: session.requiresRectificationKind,
      get snapshot() {
        return session.snapshot;
      },
      get disposed() {
        return session.disposed;
      },
      get isDictatingConclusion() {
        return session.isDictatingConclusion;
      },
      publish: () => this.#publish(),
      dispatch: (action) => this.#dispatch(action),
      clinicalEdit: (delay) => this.#clinicalEdit(delay),
      setConclusion: (text, recordUndo) => this.#setConclusion(text, recordUndo),
      recordReading: (entry) => this.#history.recordReading(entry),
      discard: (file) => this.#discard(file.id),
    };
  }

  #publish(): void {
    if (!this.disposed) this.changed(copySnapshot(this.snapshot));
    this.#changes.wake();
  }

  #dispatch(action: LifecycleAction): LifecycleEffect[] {
    const step = reduceReviewLifecycle(this.snapshot.lifecycle, action);
    this.snapshot.lifecycle = step.state;
    return step.effects;
  }

  /** Every edit voids what the last validation showed. */
  #touch(): void {
    if (this.snapshot.issues.length > 0) this.snapshot.issues = [];
    this.snapshot.finalReviewOpen = false;
  }

  #clinicalEdit(delay: number): void {
    this.#touch();
    const effects = this.#dispatch({ type: 'editClinical' });
    this.snapshot.recalculationMessage = null;
    this.#handleEffects(effects, delay);
    this.#publish();
  }

  #technicalEdit(): void {
    this.#touch();
    this.#dispatch({ type: 'editTechnical' });
    this.#publish();
  }

  /** Changes the conclusion without publishing; false when the text is the same. */
  #setConclusion(text: string, recordUndo: boolean): boolean {
    const state = this.snapshot;
    const old = state.conclusionOverride ?? '';
    if (text === old) return false;
    if (recordUndo) this.#history.recordEdit(old, text);
    else this.#history.endBurst();
    state.conclusionOverride = text === '' ? null : text;
    if (this.isDocumentReview) state.context = { ...state.context, document_body: text };
    this.#touch();
    this.#dispatch({ type: 'editConclusion' });
    return true;
  }

  #travel(direction: 'undo' | 'redo'): void {
    const state = this.snapshot;
    if (this.isDictatingConclusion || state.validating || state.readingAdditional || this.disposed) return;
    const entry = this.#history.travel(direction);
    if (entry === undefined) return;
    this.#setConclusion(entry.body, false);
    if (!entry.scan) {
      this.#publish();
      return;
    }
    Object.assign(state, takeScan(entry.scan));
    if (this.isDocumentReview) state.context = { ...state.context, document_body: entry.body };
    state.requirementIssues = [];
    this.#clinicalEdit(0);
  }

  #discard(id: string): void {
    if (this.#discarded.has(id)) return;
    this.#discarded.add(id);
    this.services.discardAdditional(id).catch(() => {});
  }

  #cancelTimer(): void {
    if (this.timer !== null) this.#timers.clearTimeout(this.timer);
    this.timer = null;
  }

  /** At most one recalculation waits: a new one replaces it, so a burst of typing sends one request. */
  #handleEffects(effects: readonly LifecycleEffect[], delay: number): void {
    for (const effect of effects) {
      if (effect.type !== 'scheduleRecalculation') continue;
      this.#cancelTimer();
      const { revision } = effect;
      this.#waitingRevision = revision;
      this.timer = this.#timers.setTimeout(() => {
        this.timer = null;
        void this.#recalculate(revision);
      }, delay);
    }
  }

  #isCurrentInput(revision: number): boolean {
    return !this.disposed && this.snapshot.lifecycle.inputRevision === revision;
  }

  async #recalculate(revision: number): Promise<void> {
    const state = this.snapshot;
    const context = copyJson(state.context);
    const extracted = copyJson(state.extracted);
    try {
      const answer = await this.services.recalculate(copyJson(context), copyJson(extracted));
      if (!this.#isCurrentInput(revision)) return;
      state.displayContext = copyJson(answer.context);
      state.derivedValues = copyJson(answer.derived_values ?? []);
      if (answer.calculation_status.code === 'ready') {
        state.fmf = answer.fmf === null ? null : copyJson(answer.fmf);
        this.#dispatch({ type: 'recalculationSucceeded', revision });
        state.recalculationMessage = null;
      } else {
        this.#dispatch({ type: 'recalculationIncomplete', revision });
        state.recalculationMessage =
          trimOrNull(answer.calculation_status.message) ?? RECALCULATION_INCOMPLETE_MESSAGE;
      }
    } catch {
      if (!this.#isCurrentInput(revision)) return;
      this.#dispatch({ type: 'recalculationFailed', revision });
      state.recalculationMessage = RECALCULATION_FAILED_MESSAGE;
    }
    this.#publish();
    void this.#refreshRequirements(revision, context, extracted);
  }

  /** The service's view of what is still missing, so the screen can reveal those fields. */
  async #refreshRequirements(revision: number, context: ValueMap, extracted: ValueMap): Promise<void> {
    const state = this.snapshot;
    try {
      const answer = await askValidation(this.services, this.seed, state, context, extracted);
      if (!this.#isCurrentInput(revision)) return;
      state.requirementIssues = copyJson(answer.issues);
      state.derivedValues = copyJson(answer.derived_values ?? []);
      this.#publish();
    } catch {
      // A background check; the full validation reports its own failures.
    }
  }
}
