import type { ClinicRecord } from '$lib/host/records/profile';
import { Lifetime } from '$lib/lifetime';
import type { PathologyTemplate, ReportSchemaDocument } from '$lib/schema/document';
import { ReviewSession } from '../session/session';
import { UNCONFIRMED_EMISSION_MESSAGE } from '../model/emissionOutcome';
import { keptSnapshot, reopenedSnapshot, type KeptReviewState } from '../model/keptReview';
import type { RectificationKind, ReviewSnapshot } from '../model/types';
import { ContinueReview } from './flow/continueReview.svelte';
import { ReviewDialogs, type ReviewDialog } from './flow/dialogs.svelte';
import { ReviewEdits } from './flow/edits';
import { Emission } from './flow/emission.svelte';
import { focusAfterRender, focusOnActivation, ReviewFocus } from './flow/focus';
import { FormFields } from './flow/formFields.svelte';
import type { ReviewScreenProps } from './flow/screenProps';
import { FlowNotices } from './flow/notices.svelte';
import { PatientIdentity } from './flow/patientIdentity.svelte';
import { ReviewScreenState } from './flow/screenState.svelte';
import { IDENTITY_KEYS, PATIENT_NAME_KEY } from '../model/constants';
import { elementIdForKey, generalIssues, isInlineKey, PATIENT_BLOCK_ID } from './issueRoutes';

export {
  FINAL_REVIEW_TITLE_ID,
  RECTIFICATION_KIND_ID,
  RESULTS_UPDATING_MESSAGE,
  WAIT_FOR_READING_MESSAGE,
} from './flow/continueReview.svelte';
export type { ReviewDialog } from './flow/dialogs.svelte';
export { focusAfterRender, focusOnActivation } from './flow/focus';
export type { EmissionStanding, ReviewScreenProps } from './flow/screenProps';

/**
 * The review screen over its session, composed of one part per concern: what
 * the screen shows (`view`), the patient's identification (`patient`), the
 * form's fields on screen (`form`), the dialogs, the notices, the focus,
 * continuing to the check and the emission. The components read the parts'
 * state and call the flow's operations; the session is reached only through
 * the flow.
 */
export class ReviewFlow {
  /** The review's session; the screen reaches it only through the flow's operations. */
  readonly session: ReviewSession;
  readonly view: ReviewScreenState;
  readonly patient: PatientIdentity;
  readonly form: FormFields;
  readonly dialogs = new ReviewDialogs();
  readonly notices = new FlowNotices();
  readonly #focus: ReviewFocus;
  readonly #emission: Emission;
  readonly #edits: ReviewEdits;
  readonly #continue: ContinueReview;
  readonly #host: ReviewScreenProps;
  readonly #life: Lifetime;
  #dictating = $state(false);
  #clinicChosen = $state(false);

  constructor(host: ReviewScreenProps) {
    this.#host = host;
    this.#life = host.lifetime ?? new Lifetime();
    const { seed, schema } = host;
    const kept = host.kept ?? null;
    const session = new ReviewSession(
      seed,
      host.services,
      (next) => this.#show(next),
      undefined,
      undefined,
      kept === null ? null : reopenedSnapshot(kept),
    );
    this.session = session;
    this.view = new ReviewScreenState(seed, schema, session.isDocumentReview);
    this.patient = new PatientIdentity(session, this.view, seed);
    this.form = new FormFields(this.view);
    this.#focus = new ReviewFocus({
      isDocumentReview: this.view.isDocumentReview,
      groupFieldKeys: this.view.groupFieldKeys,
      resolvesPatientInline: () => session.resolvesPatientInline(),
      issues: () => this.view.snapshot?.issues ?? [],
      localErrorKeys: () => Object.keys(session.current().localInputErrors),
      openReferences: (key) => this.dialogs.openReferences(key),
      showPatientStep: (shown) => this.patient.showStep(shown),
      showField: (key) => this.form.show(key),
      focus: host.focusElement ?? focusAfterRender,
    });
    this.#edits = new ReviewEdits({
      host,
      session,
      life: this.#life,
      view: this.view,
      form: this.form,
      notices: this.notices,
    });
    const dictating = () => this.#dictating;
    this.#emission = new Emission({
      host,
      session,
      life: this.#life,
      notices: this.notices,
      started: () => this.view.snapshot !== null,
      dictating,
      focusFirstIssue: () => this.#focus.focusFirstIssue(),
    });
    this.#continue = new ContinueReview({
      session,
      life: this.#life,
      view: this.view,
      patient: this.patient,
      notices: this.notices,
      focus: this.#focus,
      emission: this.#emission,
      dictating,
      oncheck: (check) => host.oncheck?.(check),
    });
    if (kept !== null) this.#reopen(kept);
  }

  /** Where the review stood when its page ended: its steps, its notices, its emission. */
  #reopen(kept: KeptReviewState): void {
    this.patient.showStep(kept.patientStep);
    this.#clinicChosen = kept.clinicChosen;
    if (kept.issued !== null) this.#emission.reopenIssued(kept.issued);
    // The emission's answer went with the page: the usual notice of an unknown outcome.
    const unknown = kept.emission === 'running' && kept.issued === null;
    this.notices.settle({
      notice: unknown ? UNCONFIRMED_EMISSION_MESSAGE : kept.notice,
      keptNotice: unknown ? UNCONFIRMED_EMISSION_MESSAGE : kept.keptNotice,
      creditsNotice: null,
    });
  }

  /** What a page loaded again needs to reopen this review where it stands; null before it started. */
  keptState(): KeptReviewState | null {
    const snapshot = this.view.snapshot;
    if (snapshot === null) return null;
    return {
      snapshot: keptSnapshot(snapshot),
      patientStep: this.patient.step,
      clinicChosen: this.#clinicChosen,
      notice: this.notices.notice,
      keptNotice: this.notices.keptNotice,
      emission: this.#emission.standing,
      issued: this.#emission.issued,
    };
  }

  // ── the screen's state ──────────────────────────────────────────────

  get snapshot(): ReviewSnapshot | null {
    return this.view.snapshot;
  }
  get isDocumentReview(): boolean {
    return this.view.isDocumentReview;
  }
  get isRectification(): boolean {
    return this.view.isRectification;
  }
  /** Dictation or conclusion generation runs. */
  get dictating(): boolean {
    return this.#dictating;
  }
  get notice(): string | null {
    return this.notices.notice;
  }
  get keptNotice(): string | null {
    return this.notices.keptNotice;
  }
  get creditsNotice(): string | null {
    return this.notices.creditsNotice;
  }
  get generating(): boolean {
    return this.#emission.generating;
  }
  get issued() {
    return this.#emission.issued;
  }
  /** Where the emission stands: what leaving the review now would put at stake. */
  get emissionStanding() {
    return this.#emission.standing;
  }
  /** The physician is asked whether to issue anew a report the service proved issued. */
  get askingToIssueAgain(): boolean {
    return this.#emission.askingToIssueAgain;
  }
  get patientStep(): boolean {
    return this.patient.step;
  }
  get cpfText(): string {
    return this.patient.cpfText;
  }
  get issues() {
    return this.view.issues;
  }
  get revealedKeys(): string[] {
    return this.form.revealedKeys;
  }
  get displayedFields(): ReadonlySet<string> {
    return this.form.displayedFields;
  }
  /** The main button is unavailable. */
  get continueDisabled(): boolean {
    return this.#continue.disabled;
  }
  /** The service's check runs, or continuing waits for the results it needs first ("Conferindo…"). */
  get checking(): boolean {
    return this.view.validating || this.#continue.waiting;
  }
  /** Inputs wait while the check, the emission or a reading runs. */
  readonly editingDisabled = $derived.by(
    () => this.view.validating || this.#emission.generating || this.view.reading,
  );
  /** A document review shows its paper (not the patient step). */
  readonly showsPaper = $derived.by(() => this.view.isDocumentReview && !this.patient.step);

  /** The issues shown among the notices: those of no element on screen. */
  readonly generalIssues = $derived.by(() => {
    const displayed = this.form.displayedFields;
    return generalIssues(this.view.issues, (key) =>
      this.view.isDocumentReview ? this.#focus.documentShows(key) : displayed.has(key) || isInlineKey(key),
    );
  });

  /** What the screen shows instead of the review, if anything. */
  readonly stage = $derived.by((): 'loading' | 'clinics' | 'issued' | 'final' | 'review' => {
    const snapshot = this.view.snapshot;
    if (snapshot === null) return 'loading';
    if (this.view.isDocumentReview && !this.view.isRectification && !this.#clinicChosen) return 'clinics';
    if (this.#emission.issued !== null) return 'issued';
    return snapshot.finalReviewOpen ? 'final' : 'review';
  });

  #show(next: ReviewSnapshot): void {
    this.view.show(next);
    this.patient.follow(next.extracted);
  }

  // ── lifecycle ───────────────────────────────────────────────────────

  start(): void {
    this.session.bootstrapIfNeeded();
    this.session.resumeCalculation();
    this.#show(this.session.current());
    // A reopened review tells the shell at once where its emission stands.
    if (this.#host.kept != null) this.#host.onemission?.(this.#emission.standing);
  }

  dispose(): void {
    this.#life.end();
    this.session.dispose();
  }

  setDictating(dictating: boolean): void {
    this.#dictating = dictating;
    this.session.isDictatingConclusion = dictating;
  }

  // ── clinics ─────────────────────────────────────────────────────────

  /** The profile's clinics, whenever they change. */
  applyClinics(clinics: readonly ClinicRecord[]): void {
    this.session.applyClinics(clinics);
  }

  /** A document review's clinic step. */
  chooseClinic(id: string): void {
    this.session.selectClinic(id);
    this.#clinicChosen = true;
  }

  /** The form review's clinic group. */
  selectClinic(id: string): void {
    this.session.selectClinic(id);
  }

  // ── edits ───────────────────────────────────────────────────────────

  editClinical(key: string, value: unknown): void {
    this.#edits.editClinical(key, value);
  }

  /** A value typed or chosen on the clinical form. */
  editField(key: string, value: unknown): void {
    this.#edits.editField(key, value);
  }

  removeField(key: string): void {
    this.#edits.removeField(key);
  }

  setLocalError(key: string, message: string | null): void {
    this.session.setLocalInputError(key, message);
  }

  patchTechnical(key: string, value: unknown): void {
    this.#edits.patchTechnical(key, value);
  }

  toggleTechnical(key: string, value: string, checked: boolean): void {
    this.#edits.toggleTechnical(key, value, checked);
  }

  editReference(key: string, value: string): Promise<void> {
    return this.#edits.editReference(key, value);
  }

  setRectificationKind(kind: RectificationKind | null): void {
    this.#edits.setRectificationKind(kind);
  }

  editConclusion(text: string): void {
    this.#edits.editConclusion(text);
  }

  undoConclusion(): void {
    this.session.undoConclusion();
  }

  redoConclusion(): void {
    this.session.redoConclusion();
  }

  /** "Escanear": reads the exam again with further files; the shell learns the review's files. */
  async appendMeasurements(schema: ReportSchemaDocument): Promise<void> {
    const files = await this.session.appendMeasurements(schema);
    if (files !== null) this.#host.onattachments(files);
  }

  retryRecalculation(): void {
    this.session.retryRecalculation();
  }

  dismissNotice(): void {
    this.notices.dismiss();
  }

  // ── the patient's identification ────────────────────────────────────

  typeName(text: string): void {
    this.patient.typeName(text);
  }

  typeBirthDate(input: string): void {
    this.patient.typeBirthDate(input);
  }

  typeCpf(input: string): void {
    this.patient.typeCpf(input);
  }

  // ── dialogs ─────────────────────────────────────────────────────────

  openDialog(dialog: ReviewDialog): void {
    this.dialogs.open(dialog);
  }

  openReferences(key: string | null = null): void {
    this.dialogs.openReferences(key);
  }

  /** "Patologias": false when the report has none, and the screen shows the conclusion instead. */
  openPathologies(): boolean {
    if (this.view.catalogue.length === 0) return false;
    this.dialogs.open({ kind: 'pathology' });
    return true;
  }

  searchPathology(text: string): void {
    this.dialogs.searchPathology(text);
  }

  closeDialogs(): void {
    this.dialogs.close();
  }

  /** A pathology of the dialog into the conclusion; false while dictating. */
  choosePathology(template: PathologyTemplate): boolean {
    if (this.#dictating) return false;
    this.#edits.addPathology(template);
    this.closeDialogs();
    return true;
  }

  /** A field added through "Informação": it shows, takes the focus and may be removed again. */
  addInformation(key: string): void {
    this.closeDialogs();
    this.revealField(key);
    void this.focusKey(key);
  }

  revealField(key: string): void {
    this.form.add(key);
  }

  // ── focus and moving on ─────────────────────────────────────────────

  focusKey(key: string): Promise<void> {
    return this.#focus.focusKey(key);
  }

  focusFirstIssue(): Promise<void> {
    return this.#focus.focusFirstIssue();
  }

  back(): void {
    this.#continue.cancel();
    if (this.patient.step) this.patient.showStep(false);
    else this.#host.onback();
  }

  /**
   * "Rever paciente" on an issue of the patient: a written report has its own
   * patient step, which opens over the paper (its text kept) with the focus on
   * the input the service named, else on the step's first; a form review goes
   * back.
   */
  async reviewPatient(keys: readonly string[]): Promise<void> {
    if (!this.isDocumentReview) {
      this.#host.onback();
      return;
    }
    this.patient.showStep(true);
    if (this.patient.known) {
      await this.#focus.focusElement(PATIENT_BLOCK_ID);
      return;
    }
    const named = keys.find((key) => IDENTITY_KEYS.includes(key));
    await this.#focus.focusElement(elementIdForKey(named ?? PATIENT_NAME_KEY));
  }

  /** The main button: the patient step, the local checks, then the service's check. */
  continueReview(): Promise<void> {
    return this.#continue.continueReview();
  }

  /** Read from the session, not the screen's snapshot, so that it holds right after an await. */
  calculationsCurrentNow(): boolean {
    return this.#continue.calculationsCurrentNow();
  }

  /** "Gerar PDF". */
  emit(): Promise<void> {
    return this.#emission.emit();
  }

  /** The answer to "issue it again?": only a yes makes a new emission, and a new charge. */
  answerIssueAgain(issue: boolean): void {
    this.#emission.answerIssueAgain(issue);
  }

  /** "Voltar e corrigir". */
  async returnToForm(): Promise<void> {
    this.session.returnToForm();
    await (this.#host.focusOnActivation ?? focusOnActivation)();
  }
}
