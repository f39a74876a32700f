import type { StagedFileView } from '$lib/host/records/files';
import type { ClinicRecord } from '$lib/host/records/profile';
import type { ValidationIssue } from '$lib/host/records/validation';
import type { ReportSchemaDocument } from '$lib/schema/document';
import { valueOf } from '$lib/schema/values';
import { checkAttachmentLimits } from '../model/attachments';
import { ConclusionHistory } from './conclusionHistory';
import {
  isPlaceholderPatient,
  RECALCULATION_DEBOUNCE_MS,
  RECALCULATION_FAILED_MESSAGE,
  RECALCULATION_INCOMPLETE_MESSAGE,
} from '../model/constants';
import { patientResolutionInput, withRequiredIdentity, withResolvedPatient } from '../model/identity';
import {
  initialLifecycle,
  reduceReviewLifecycle,
  type LifecycleAction,
  type LifecycleEffect,
} from '../model/lifecycle';
import { mergeWorksheetReading } from '../model/merge';
import { deepFreeze } from '../model/seed';
import { defaultReviewServices } from './services';
import { globalTimers, type SessionTimers } from './timers';
import { Wakeups } from './wakeups';
import { copySnapshot, initialSnapshot, takeScan } from '../model/snapshot';
import type {
  ConclusionHistoryEntry,
  RectificationKind,
  ReviewSeed,
  ReviewServices,
  ReviewSnapshot,
} from '../model/types';
import {
  changedKeys,
  copyJson,
  diffExtracted,
  isPlainMap,
  sameJson,
  setExtractedValue,
  syncContextFromExtracted,
  trimOrNull,
  type ValueMap,
} from '../model/values';

/** A reading that returned no proof of what it read cannot be trusted for the emission. */
export class ReadingWithoutProofError extends Error {
  constructor() {
    super('worksheet reading without extraction proof');
    this.name = 'ReadingWithoutProofError';
  }
}

/**
 * The state of one open review. Every change goes through the lifecycle
 * reducer; answers of the service are applied only while the revision they
 * were asked for is still the newest, and readings only while their
 * generation is.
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
  additionalReadingGeneration = 0;
  readonly #timers: SessionTimers;
  /** The input revision the waiting recalculation is for. */
  #waitingRevision = 0;
  /** Those waiting for the current input's results (`calculationSettled`), woken at every change. */
  readonly #changes = new Wakeups();
  readonly #discarded = new Set<string>();
  readonly #history: ConclusionHistory;

  constructor(
    seed: ReviewSeed,
    services: ReviewServices = defaultReviewServices,
    changed: (snapshot: ReviewSnapshot) => void = () => {},
    debounceMilliseconds: number = RECALCULATION_DEBOUNCE_MS,
    timers: SessionTimers = globalTimers,
  ) {
    this.seed = seed;
    this.services = services;
    this.changed = changed;
    this.debounceMilliseconds = debounceMilliseconds;
    this.#timers = timers;
    this.requiresRectificationKind = seed.rectification !== null;
    this.snapshot = initialSnapshot(seed, initialLifecycle(seed.requiresGestationalContext));
    this.#history = new ConclusionHistory(
      () => this.snapshot,
      () => timers.now?.() ?? Date.now(),
      (id) => this.#discard(id),
    );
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
    this.#dispatch({ type: 'editTechnical' });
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
    return this.seed.rectification === null && isPlaceholderPatient(this.seed.patient);
  }

  /**
   * Asks the service whether the current revision may be issued. True when
   * the final review opened. Failures of the patient's resolution and of the
   * validation reach the caller; the validating flag is cleared on every way
   * out, so the screen never stays on "Conferindo…". Once `going` is false
   * (the physician turned away) nothing more is sent and a late answer is only
   * recorded: the final review does not open.
   */
  async validateForReview(going: () => boolean = () => true): Promise<boolean> {
    const state = this.snapshot;
    if (this.isDictatingConclusion || state.readingAdditional || state.validating || this.disposed)
      return false;
    const inline = this.resolvesPatientInline();
    if (inline) {
      const errors = withRequiredIdentity(state.localInputErrors, state.extracted);
      if (errors !== null) {
        state.localInputErrors = errors;
        this.#publish();
      }
    }
    const lifecycle = state.lifecycle;
    if (
      Object.keys(state.localInputErrors).length > 0 ||
      (this.requiresRectificationKind && state.rectificationKind === null) ||
      lifecycle.calculation !== 'current' ||
      lifecycle.appliedFmfRevision !== lifecycle.inputRevision
    ) {
      return false;
    }
    const revision = lifecycle.reviewRevision;
    state.validating = true;
    this.#publish();
    try {
      if (inline && !(await this.#resolvePatient(revision))) return false;
      if (!going()) return false;
      const answer = await this.services.validate(
        copyJson(state.context),
        copyJson(state.extracted),
        trimOrNull(state.conclusionOverride),
        this.seed.rectification?.reportID ?? null,
        state.selectedClinicID,
      );
      if (this.disposed || state.lifecycle.reviewRevision !== revision) return false;
      state.issues = copyJson(answer.issues);
      state.requirementIssues = copyJson(answer.issues);
      state.derivedValues = copyJson(answer.derived_values ?? []);
      if (answer.ready) {
        this.#dispatch({ type: 'validationSucceeded', revision });
        state.finalReviewOpen =
          going() && state.lifecycle.validatedReviewRevision === state.lifecycle.reviewRevision;
      } else {
        this.#dispatch({ type: 'emissionRejected' });
        state.finalReviewOpen = false;
      }
      return state.finalReviewOpen;
    } finally {
      state.validating = false;
      this.#publish();
    }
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

  /** A failure that leaves the validation standing: the retry reuses the emission id. */
  emissionFailed(): void {
    this.#dispatch({ type: 'emissionFailed' });
    this.#publish();
  }

  /** A failure after which the report may have been issued: the id stays, across edits too. */
  emissionUnconfirmed(): void {
    this.#dispatch({ type: 'emissionUnconfirmed' });
    this.#publish();
  }

  /** The service refused the id: a new one next time, or, when an attempt of unknown outcome used it, the report is issued. */
  emissionConflict(): void {
    this.#dispatch({ type: 'emissionConflict' });
    this.snapshot.finalReviewOpen = false;
    this.#publish();
  }

  /** The physician chose to issue anew a report whose earlier attempt was issued: a new id, and a new charge. */
  emissionRenewed(): void {
    this.#dispatch({ type: 'emissionRenewed' });
    this.#publish();
  }

  emissionRejected(issues: readonly ValidationIssue[] | null | undefined): void {
    this.#dispatch({ type: 'emissionRejected' });
    this.snapshot.issues = copyJson([...(issues ?? [])]);
    this.snapshot.finalReviewOpen = false;
    this.#publish();
  }

  /**
   * Reads the whole exam again with further files the physician picks. Gives
   * the review's files after the reading, or null when nothing was picked or
   * the reading was overtaken. Files picked here are discarded whenever the
   * reading does not keep them.
   */
  async appendMeasurements(schema: ReportSchemaDocument): Promise<StagedFileView[] | null> {
    if (this.seed.rectification !== null || this.snapshot.readingAdditional || this.disposed) return null;
    const generation = ++this.additionalReadingGeneration;
    const state = this.snapshot;
    state.readingAdditional = true;
    this.#publish();
    const stale = () => this.disposed || generation !== this.additionalReadingGeneration;
    let picked: StagedFileView[] = [];
    try {
      const before = state.attachments;
      const known = new Set(before.map((file) => file.id));
      const offered = await this.services.pickAdditional([...known]);
      // The host should only hand back new files; one already attached must never be discarded here.
      picked = offered.filter((file) => !known.has(file.id));
      if (stale()) {
        this.#discardPicked(picked);
        return null;
      }
      if (picked.length === 0) return null;
      const all = deepFreeze(copyJson([...before, ...picked]));
      checkAttachmentLimits(all);

      const reading = await this.services.processAdditional(
        all.map((file) => file.id),
        copyJson(state.context),
      );
      if (stale()) {
        this.#discardPicked(picked);
        return null;
      }
      if (trimOrNull(reading.extraction_proof) === null) throw new ReadingWithoutProofError();

      const styleGuide = valueOf(state.context, 'style_guide');
      const measurements = await this.services.builderMeasurements(
        this.seed.reportKind,
        diffExtracted(reading.extracted, state.extractedOriginal),
        typeof styleGuide === 'string' ? styleGuide : null,
      );
      if (stale()) {
        this.#discardPicked(picked);
        return null;
      }

      const merged = mergeWorksheetReading(state, reading, schema, this.seed.reportKind);
      const entry: ConclusionHistoryEntry = { body: state.conclusionOverride ?? '', scan: takeScan(state) };
      Object.assign(state, merged);
      state.attachments = all;
      this.#history.recordReading(entry);
      if (measurements.text.trim() !== '') {
        const old = state.conclusionOverride ?? '';
        this.#setConclusion(old.trim() === '' ? measurements.text : `${measurements.text}\n\n${old}`, false);
      }
      state.requirementIssues = [];
      this.#clinicalEdit(0);
      return [...all];
    } catch (failure) {
      this.#discardPicked(picked);
      throw failure;
    } finally {
      if (!stale()) {
        state.readingAdditional = false;
        this.#publish();
      }
    }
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
    this.additionalReadingGeneration += 1;
    this.#cancelTimer();
    this.#changes.wake();
  }

  // ── internals ────────────────────────────────────────────────────────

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
    this.#dispatch({ type: 'editTechnical' });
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

  #discardPicked(picked: readonly StagedFileView[]): void {
    for (const file of picked) this.#discard(file.id);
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
      const answer = await this.services.validate(
        context,
        extracted,
        trimOrNull(state.conclusionOverride),
        this.seed.rectification?.reportID ?? null,
        state.selectedClinicID,
      );
      if (!this.#isCurrentInput(revision)) return;
      state.requirementIssues = copyJson(answer.issues);
      state.derivedValues = copyJson(answer.derived_values ?? []);
      this.#publish();
    } catch {
      // A background check; the full validation reports its own failures.
    }
  }

  /** Resolves the inline patient with the service; false when the review moved on meanwhile. */
  async #resolvePatient(revision: number): Promise<boolean> {
    const state = this.snapshot;
    const answer = await this.services.resolvePatient(patientResolutionInput(state, this.seed));
    if (this.disposed || state.lifecycle.reviewRevision !== revision) return false;
    Object.assign(state, withResolvedPatient(state, answer));
    return true;
  }
}
