import { tick } from 'svelte';
import { formatCpf, formatIsoDateBr } from '$lib/format';
import { commandErrorMessage, isCommandError } from '$lib/host/errors';
import type { StagedFileView } from '$lib/host/records/files';
import type { IssuedReport } from '$lib/host/records/reports';
import { Lifetime } from '$lib/lifetime';
import type { PathologyTemplate, ReportSchemaDocument } from '$lib/schema/document';
import { catalogueTemplatesFor } from '$lib/schema/catalogue';
import { fieldIndex, findReport, reportFieldKeys } from '$lib/schema/reports';
import { valueOf } from '$lib/schema/values';
import {
  BIRTHDATE_REQUIRED_MESSAGE,
  EXAM_DATE_KEY,
  isPlaceholderPatient,
  NAME_REQUIRED_MESSAGE,
  PATIENT_BIRTHDATE_KEY,
  PATIENT_CPF_KEY,
  PATIENT_NAME_KEY,
} from '../constants';
import { buildGenerateInput } from '../generateInput';
import { ReviewSession } from '../session';
import type { RectificationKind, ReviewSeed, ReviewServices, ReviewSnapshot } from '../types';
import { applyDerivedValues, isPlainMap, trimOrNull, type ValueMap } from '../values';
import { emissionFailureOutcome, STALE_VALIDATION_MESSAGE } from './emissionOutcome';
import { displayedFieldKeys } from '../form/fieldSet';
import { keepUnchangedKeys } from '../stable';
import { groupIssuesByField } from '../form/messages';
import { patchTechnical, toggleOption } from '../form/technical';
import {
  elementIdForKey,
  firstIssueKey,
  generalIssues,
  isDocumentKey,
  isInlineKey,
  isReferenceKey,
  visibilityKeys,
  withoutInfo,
} from './issueRoutes';
import { cpfInputError, typedBirthDate, typedCpf } from './patientInput';
import { ageText } from './patientText';

export const WAIT_FOR_READING_MESSAGE = 'Aguarde o escaneamento antes de conferir o laudo.';
export const RESULTS_UPDATING_MESSAGE =
  'Os resultados ainda estão sendo atualizados. Tente novamente em instantes.';
export const PATIENT_AMBIGUOUS = 'patient_identity_ambiguous';
export const FINAL_REVIEW_TITLE_ID = 'final-review-title';
export const RECTIFICATION_KIND_ID = 'rectification-kind';

const NONE: never[] = [];
const NO_VALUES: ValueMap = {};

export type ReviewDialog =
  | { kind: 'information' }
  | { kind: 'pathology' }
  | { kind: 'references'; settingKey: string | null }
  | { kind: 'incompatible' };

/** What the flow needs of the screen's properties; read on every use, since they change. */
export interface ReviewFlowHost {
  seed: ReviewSeed;
  schema: ReportSchemaDocument;
  services: ReviewServices;
  /** The review's lifetime (the shell's, inside the session); ended at the latest when the flow is disposed. */
  lifetime?: Lifetime;
  nextEmissionID(): string;
  onback(): void;
  onbalance(balanceCents: number | null): void;
  onissued?(): void;
  onreference(key: string, value: string): unknown;
  onattachments(files: StagedFileView[]): void;
  /** Brings an element into view and focuses it once the screen has rendered the change. */
  focusElement?(id: string): Promise<void>;
  /** The focus as when the review is shown again. */
  focusOnActivation?(): Promise<void>;
}

/** After the next rendering and animation frame, so that elements shown by the change exist. */
export async function focusAfterRender(id: string): Promise<void> {
  await tick();
  await new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
  const element = document.getElementById(id);
  element?.scrollIntoView?.({ block: 'center' });
  element?.focus();
}

/** Keyboard users continue from the heading unless something on the review still holds the focus. */
export async function focusOnActivation(): Promise<void> {
  await tick();
  const focused = document.activeElement;
  const id = focused === null || focused === document.body ? 'screen-title' : 'review-content';
  document.getElementById(id)?.focus();
}

/**
 * The review screen's state and flow over its session: the patient step, the
 * notices, continuing to the check, and the emission with every refusal
 * answered. The components render it and call its operations.
 */
export class ReviewFlow {
  readonly session: ReviewSession;
  readonly #host: ReviewFlowHost;
  readonly #focus: (id: string) => Promise<void>;
  readonly #life: Lifetime;

  snapshot = $state.raw<ReviewSnapshot | null>(null);
  notice = $state<string | null>(null);
  /** A notice that must survive later attempts until the physician dismisses it. */
  keptNotice = $state<string | null>(null);
  creditsNotice = $state<string | null>(null);
  generating = $state(false);
  dictating = $state(false);
  issued = $state.raw<IssuedReport | null>(null);
  clinicChosen = $state(false);
  patientStep = $state(false);
  revealedKeys = $state.raw<string[]>([]);
  /** Fields edited on the form: they stay on it for the rest of the review, emptied or not. */
  keptKeys = $state.raw<string[]>([]);
  removableKeys = $state.raw<string[]>([]);
  dialog = $state.raw<ReviewDialog | null>(null);
  pathologySearch = $state('');
  birthText = $state('');
  cpfText = $state('');
  birthFocused = false;
  cpfFocused = false;
  #syncedBirth: unknown = undefined;
  #syncedCpf: unknown = undefined;

  readonly isDocumentReview: boolean;
  readonly isRectification: boolean;
  readonly report;
  readonly groups;
  readonly fields;
  readonly groupFieldKeys: ReadonlySet<string>;
  readonly catalogue: PathologyTemplate[];

  constructor(host: ReviewFlowHost) {
    this.#host = host;
    this.#focus = host.focusElement ?? focusAfterRender;
    this.#life = host.lifetime ?? new Lifetime();
    const { seed, schema } = host;
    this.session = new ReviewSession(seed, host.services, (next) => this.#show(next));
    this.isDocumentReview = this.session.isDocumentReview;
    this.isRectification = seed.rectification !== null;
    this.report = findReport(schema, seed.reportKind);
    const byId = new Map(schema.groups.map((group) => [group.id, group] as const));
    this.groups = (this.report?.group_ids ?? []).flatMap((id) => byId.get(id) ?? []);
    this.fields = fieldIndex(schema);
    this.groupFieldKeys = new Set(this.report === undefined ? [] : reportFieldKeys(schema, this.report));
    this.catalogue = catalogueTemplatesFor(schema, seed.reportKind);
  }

  // ── values derived from the snapshot ───────────────────────────────

  // The snapshot's own values: a snapshot shares those that did not change, and
  // what is derived from one of them is built again only when it changes.
  readonly #issues = $derived(this.snapshot?.issues ?? NONE);
  readonly #requirementIssues = $derived(this.snapshot?.requirementIssues ?? NONE);
  readonly #extracted = $derived(this.snapshot?.extracted ?? NO_VALUES);
  readonly #derivedValues = $derived(this.snapshot?.derivedValues ?? NONE);

  readonly issues = $derived(withoutInfo(this.#issues));
  readonly requirementIssues = $derived(withoutInfo(this.#requirementIssues));
  readonly issuesByField = $derived(groupIssuesByField(this.issues));
  readonly visibilityKeys = $derived.by(() =>
    visibilityKeys(this.requirementIssues, this.issues, this.fields),
  );
  readonly displayValues = $derived.by(() => applyDerivedValues(this.#extracted, this.#derivedValues));
  // The last set of displayed fields: a keystroke that moves no field keeps it, and what reads it stays.
  #lastDisplayed: ReadonlySet<string> = new Set();
  /** The form's fields on screen; a document review shows no form. */
  readonly displayedFields = $derived.by((): ReadonlySet<string> =>
    this.isDocumentReview
      ? new Set()
      : (this.#lastDisplayed = keepUnchangedKeys(
          this.#lastDisplayed,
          displayedFieldKeys(this.groups, {
            fieldByKey: this.fields,
            values: this.displayValues,
            primaryKeys: this.report?.primary_field_keys ?? [],
            revealedKeys: this.revealedKeys,
            visibilityKeys: this.visibilityKeys,
            keptKeys: this.keptKeys,
          }),
        )),
  );
  readonly generalIssues = $derived.by(() => {
    const displayed = this.displayedFields;
    return generalIssues(this.issues, (key) =>
      this.isDocumentReview ? this.#documentShows(key) : displayed.has(key) || isInlineKey(key),
    );
  });
  readonly calculationsCurrent = $derived.by(
    () =>
      this.snapshot !== null &&
      this.snapshot.lifecycle.calculation === 'current' &&
      this.snapshot.lifecycle.appliedFmfRevision === this.snapshot.lifecycle.inputRevision,
  );
  readonly canContinue = $derived.by(
    () =>
      this.snapshot !== null &&
      !this.snapshot.validating &&
      !this.generating &&
      (!this.isDocumentReview || this.calculationsCurrent),
  );
  readonly conclusionBlank = $derived.by(() => trimOrNull(this.snapshot?.conclusionOverride) === null);
  readonly continueDisabled = $derived.by(
    () => !this.canContinue || this.dictating || (this.isDocumentReview && this.conclusionBlank),
  );
  readonly age = $derived.by(() =>
    ageText(this.displayValues[PATIENT_BIRTHDATE_KEY], this.displayValues[EXAM_DATE_KEY]),
  );
  /** The patient is already known: a rectification, or a report opened for a registered patient. */
  readonly patientKnown = $derived.by(
    () => this.isRectification || !isPlaceholderPatient(this.#host.seed.patient),
  );
  readonly showsPatientBlock = $derived.by(() => !this.isDocumentReview || this.patientStep);
  /** What the screen shows instead of the review, if anything. */
  readonly stage = $derived.by((): 'loading' | 'clinics' | 'issued' | 'final' | 'review' => {
    if (this.snapshot === null) return 'loading';
    if (this.isDocumentReview && !this.isRectification && !this.clinicChosen) return 'clinics';
    if (this.issued !== null) return 'issued';
    return this.snapshot.finalReviewOpen ? 'final' : 'review';
  });

  #show(next: ReviewSnapshot): void {
    this.snapshot = next;
    this.#followIdentityValues(next.extracted);
  }

  /** The birth-date and CPF texts follow their values when these change while the physician is not typing. */
  #followIdentityValues(values: ValueMap): void {
    const birth = valueOf(values, PATIENT_BIRTHDATE_KEY);
    if (birth !== this.#syncedBirth) {
      this.#syncedBirth = birth;
      if (!this.birthFocused) this.birthText = formatIsoDateBr(birth, '');
    }
    const cpf = valueOf(values, PATIENT_CPF_KEY);
    if (cpf !== this.#syncedCpf) {
      this.#syncedCpf = cpf;
      if (!this.cpfFocused) this.cpfText = typeof cpf === 'string' ? formatCpf(cpf) : '';
    }
  }

  // ── lifecycle ───────────────────────────────────────────────────────

  start(): void {
    this.session.bootstrapIfNeeded();
    this.#show(this.session.current());
  }

  dispose(): void {
    this.#life.end();
    this.session.dispose();
  }

  closeDialogs(): void {
    this.dialog = null;
    this.pathologySearch = '';
  }

  setDictating(dictating: boolean): void {
    this.dictating = dictating;
    this.session.isDictatingConclusion = dictating;
  }

  chooseClinic(id: string): void {
    this.session.selectClinic(id);
    this.clinicChosen = true;
  }

  // ── edits ───────────────────────────────────────────────────────────

  editClinical(key: string, value: unknown): void {
    this.creditsNotice = null;
    this.session.editClinical(key, value);
  }

  /** A value typed or chosen on the clinical form. */
  editField(key: string, value: unknown): void {
    if (!this.keptKeys.includes(key)) this.keptKeys = [...this.keptKeys, key];
    if (!this.revealedKeys.includes(key)) this.revealedKeys = [...this.revealedKeys, key];
    this.editClinical(key, value);
  }

  editConclusion(text: string): void {
    this.creditsNotice = null;
    this.session.editConclusion(text);
  }

  /** A technique change; an absent value, a blank text or an empty list removes the key. */
  patchTechnical(key: string, value: unknown): void {
    this.creditsNotice = null;
    this.session.editTechnical(
      patchTechnical(valueOf(this.snapshot?.context ?? {}, 'technical'), key, value),
    );
  }

  toggleTechnical(key: string, value: string, checked: boolean): void {
    const current = valueOf(this.snapshot?.context ?? {}, 'technical');
    this.patchTechnical(key, toggleOption(isPlainMap(current) ? current[key] : undefined, value, checked));
  }

  async editReference(key: string, value: string): Promise<void> {
    this.creditsNotice = null;
    this.session.editReference(key, value);
    try {
      await this.#life.answer(Promise.resolve(this.#host.onreference(key, value)));
    } catch (failure) {
      this.notice = commandErrorMessage(failure);
    }
  }

  revealField(key: string): void {
    if (!this.revealedKeys.includes(key)) this.revealedKeys = [...this.revealedKeys, key];
    if (!this.removableKeys.includes(key)) this.removableKeys = [...this.removableKeys, key];
  }

  removeField(key: string): void {
    this.removableKeys = this.removableKeys.filter((item) => item !== key);
    this.revealedKeys = this.revealedKeys.filter((item) => item !== key);
    this.keptKeys = this.keptKeys.filter((item) => item !== key);
    this.session.setLocalInputError(key, null);
    this.editClinical(key, undefined);
  }

  setLocalError(key: string, message: string | null): void {
    this.session.setLocalInputError(key, message);
  }

  setRectificationKind(kind: RectificationKind | null): void {
    this.notice = null;
    this.session.setRectificationKind(kind);
  }

  dismissNotice(): void {
    this.notice = null;
    this.keptNotice = null;
  }

  choosePathology(template: PathologyTemplate): boolean {
    if (this.dictating) return false;
    const text = [this.snapshot?.conclusionOverride, template.description_template]
      .map(trimOrNull)
      .filter((line): line is string => line !== null)
      .join('\n');
    this.editConclusion(text);
    this.closeDialogs();
    return true;
  }

  openReferences(key: string | null = null): void {
    this.dialog = { kind: 'references', settingKey: key?.startsWith('references.') ? key.slice(11) : key };
  }

  // ── the patient's identification ────────────────────────────────────

  typeName(text: string): void {
    this.session.setLocalInputError(PATIENT_NAME_KEY, null);
    this.session.editClinical(PATIENT_NAME_KEY, text === '' ? undefined : text);
  }

  typeBirthDate(input: string): void {
    this.#typeIdentity(PATIENT_BIRTHDATE_KEY, typedBirthDate(input), (text) => (this.birthText = text));
  }

  typeCpf(input: string): void {
    this.#typeIdentity(PATIENT_CPF_KEY, typedCpf(input), (text) => (this.cpfText = text));
  }

  #typeIdentity(key: string, typed: ReturnType<typeof typedCpf>, show: (text: string) => void): void {
    show(typed.text);
    this.session.setLocalInputError(key, typed.error);
    if (typed.value !== undefined) this.session.editClinical(key, typed.value ?? undefined);
  }

  // ── focus ───────────────────────────────────────────────────────────

  /** Whether a document review shows the key: on the paper, or on the patient step's inputs. */
  #documentShows(key: string): boolean {
    return isDocumentKey(key, this.session.resolvesPatientInline());
  }

  /** Whether the screen has an element for the key. */
  #focusable(key: string): boolean {
    if (isReferenceKey(key)) return true;
    if (this.isDocumentReview) return this.#documentShows(key);
    return isInlineKey(key) || this.groupFieldKeys.has(key);
  }

  async focusKey(key: string): Promise<void> {
    if (!this.#focusable(key)) return;
    if (isReferenceKey(key)) {
      this.openReferences(key);
    } else if (isInlineKey(key)) {
      // In a document review the patient step and the paper take each other's place.
      if (this.isDocumentReview) this.patientStep = key.startsWith('patient_');
      await this.#focus(elementIdForKey(key));
    } else {
      if (!this.revealedKeys.includes(key)) this.revealedKeys = [...this.revealedKeys, key];
      await this.#focus(key);
    }
  }

  async focusFirstIssue(): Promise<void> {
    const key = firstIssueKey(this.snapshot?.issues ?? [], (candidate) => this.#focusable(candidate));
    if (key !== null) await this.focusKey(key);
  }

  async #focusFirstLocalError(): Promise<boolean> {
    const key = Object.keys(this.session.snapshot.localInputErrors)[0];
    if (key === undefined) return false;
    await this.focusKey(key);
    return true;
  }

  back(): void {
    if (this.patientStep) this.patientStep = false;
    else this.#host.onback();
  }

  // ── continuing ──────────────────────────────────────────────────────

  /** The main button: the patient step, the local checks, then the service's check. */
  async continueReview(): Promise<void> {
    this.notice = this.keptNotice;
    if (this.dictating) return;
    const session = this.session;
    const state = session.snapshot;
    if (this.isDocumentReview && !this.patientStep) {
      const errors = state.localInputErrors;
      const incomplete = [PATIENT_NAME_KEY, PATIENT_BIRTHDATE_KEY].some(
        (key) => trimOrNull(valueOf(state.extracted, key)) === null || Object.hasOwn(errors, key),
      );
      if (this.isRectification || incomplete) {
        this.patientStep = true;
        await this.#focus(elementIdForKey(PATIENT_NAME_KEY));
        return;
      }
    }
    if (state.readingAdditional) {
      this.notice = WAIT_FOR_READING_MESSAGE;
      return;
    }
    if (session.resolvesPatientInline()) {
      const name = trimOrNull(valueOf(state.extracted, PATIENT_NAME_KEY));
      const birth = trimOrNull(valueOf(state.extracted, PATIENT_BIRTHDATE_KEY));
      this.#requireIdentity(PATIENT_NAME_KEY, name === null, NAME_REQUIRED_MESSAGE);
      // A half-typed date keeps its own, more precise error.
      this.#requireIdentity(
        PATIENT_BIRTHDATE_KEY,
        birth === null && this.birthText === '',
        BIRTHDATE_REQUIRED_MESSAGE,
      );
      session.setLocalInputError(PATIENT_CPF_KEY, cpfInputError(this.cpfText));
      const errors = session.snapshot.localInputErrors;
      const first = [PATIENT_NAME_KEY, PATIENT_BIRTHDATE_KEY, PATIENT_CPF_KEY].find((key) =>
        Object.hasOwn(errors, key),
      );
      if (first !== undefined) {
        await this.focusKey(first);
        return;
      }
    }
    if (await this.#focusFirstLocalError()) return;
    if (session.requiresRectificationKind && state.rectificationKind === null) {
      await this.#focus(RECTIFICATION_KIND_ID);
      return;
    }
    let opened: boolean;
    try {
      opened = await session.validateForReview();
    } catch (failure) {
      if (isCommandError(failure) && failure.code === PATIENT_AMBIGUOUS) {
        session.setLocalInputError(PATIENT_CPF_KEY, failure.message);
        this.notice = this.keptNotice;
        await this.focusKey(PATIENT_CPF_KEY);
      } else {
        this.notice = commandErrorMessage(failure);
      }
      return;
    }
    if (opened) {
      if (this.isDocumentReview) await this.emit();
      else await this.#focus(FINAL_REVIEW_TITLE_ID);
      return;
    }
    if (await this.#focusFirstLocalError()) return;
    const calculation = session.snapshot.lifecycle.calculation;
    if (!this.calculationsCurrentNow() && calculation !== 'failed') {
      this.notice = RESULTS_UPDATING_MESSAGE;
      return;
    }
    await this.focusFirstIssue();
  }

  /** Read from the session, not the derived state, so that it holds right after an await. */
  calculationsCurrentNow(): boolean {
    const lifecycle = this.session.snapshot.lifecycle;
    return lifecycle.calculation === 'current' && lifecycle.appliedFmfRevision === lifecycle.inputRevision;
  }

  /** Sets the required message on a blank value and clears only that message once it is filled. */
  #requireIdentity(key: string, blank: boolean, message: string): void {
    const current = this.session.snapshot.localInputErrors[key];
    if (blank) this.session.setLocalInputError(key, message);
    else if (current === message) this.session.setLocalInputError(key, null);
  }

  // ── the emission ────────────────────────────────────────────────────

  /** "Gerar PDF": one emission at a time, never while dictating; a retry reuses the emission id. */
  async emit(): Promise<void> {
    if (this.snapshot === null || this.generating || this.dictating) return;
    this.notice = this.keptNotice;
    this.creditsNotice = null;
    const session = this.session;
    const emissionID = session.requestEmission(this.#host.nextEmissionID());
    if (emissionID === null) {
      this.notice = STALE_VALIDATION_MESSAGE;
      return;
    }
    const state = session.snapshot;
    const input = buildGenerateInput(
      this.#host.seed,
      state.context,
      state.extracted,
      emissionID,
      state.conclusionOverride,
      state.rectificationKind,
      state.extractedOriginal,
      state.extractionProof,
      state.selectedClinicID,
    );
    this.generating = true;
    let focusFirstIssue = false;
    try {
      // Answered after the review closed, the report is issued but not this review's to show.
      const issued = await this.#life.answer(this.#host.services.generate(input), (late) =>
        this.#host.services.discardIssued(late.handle),
      );
      this.issued = issued;
      this.#host.onissued?.();
      this.#host.onbalance(issued.balanceCents);
    } catch (failure) {
      const pinned = session.snapshot.lifecycle.emissionPinned;
      const outcome = emissionFailureOutcome(failure, this.keptNotice, pinned);
      const step = outcome.session;
      if (step.kind === 'conflict') session.emissionConflict();
      else if (step.kind === 'rejected') session.emissionRejected(step.issues);
      else if (step.kind === 'unconfirmed') session.emissionUnconfirmed();
      else session.emissionFailed();
      this.notice = outcome.notice;
      this.keptNotice = outcome.keptNotice;
      this.creditsNotice = outcome.creditsNotice;
      this.#host.onbalance(null);
      focusFirstIssue = outcome.focusFirstIssue;
    } finally {
      this.generating = false;
    }
    // Only now are the inputs enabled again: a disabled control does not take the focus.
    if (focusFirstIssue) await this.focusFirstIssue();
  }

  /** "Voltar e corrigir". */
  async returnToForm(): Promise<void> {
    this.session.returnToForm();
    await (this.#host.focusOnActivation ?? focusOnActivation)();
  }
}
