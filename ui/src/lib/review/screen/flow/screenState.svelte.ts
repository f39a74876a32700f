import type { DerivedValue } from '$lib/host/records/worksheet';
import type { ReportSchemaDocument } from '$lib/schema/document';
import { catalogueTemplatesFor } from '$lib/schema/catalogue';
import { fieldIndex, findReport, reportFieldKeys } from '$lib/schema/reports';
import { hasValue, valueOf } from '$lib/schema/values';
import { attachmentsFull } from '../../model/attachments';
import { keepUnchangedItems } from '../../model/stable';
import type { ReviewSeed, ReviewSnapshot } from '../../model/types';
import { applyDerivedValues, trimOrNull, type ValueMap } from '../../model/values';
import { groupIssuesByField } from '../form/messages';
import { visibilityKeys, withoutInfo } from '../issueRoutes';
import { buildResultAnnotations } from '../results';

const NONE: never[] = [];
const NO_VALUES: ValueMap = {};

/**
 * What the review screen shows of its session: the snapshot last published,
 * what follows from it, and what follows from the report's schema. Read-only;
 * the flow hands it each new snapshot.
 */
export class ReviewScreenState {
  readonly isDocumentReview: boolean;
  readonly isRectification: boolean;
  readonly report;
  readonly groups;
  readonly fields;
  readonly groupFieldKeys: ReadonlySet<string>;
  readonly catalogue;
  readonly primaryKeys: readonly string[];
  /** Keys whose selection is preset by the report and so never emptied. */
  readonly presetKeys: readonly string[];
  readonly hasReferences: boolean;
  readonly #reportKind: string;

  #snapshot = $state.raw<ReviewSnapshot | null>(null);

  constructor(seed: ReviewSeed, schema: ReportSchemaDocument, isDocumentReview: boolean) {
    this.isDocumentReview = isDocumentReview;
    this.isRectification = seed.rectification !== null;
    this.#reportKind = seed.reportKind;
    this.report = findReport(schema, seed.reportKind);
    const byId = new Map(schema.groups.map((group) => [group.id, group] as const));
    this.groups = (this.report?.group_ids ?? []).flatMap((id) => byId.get(id) ?? []);
    this.fields = fieldIndex(schema);
    this.groupFieldKeys = new Set(this.report === undefined ? [] : reportFieldKeys(schema, this.report));
    this.catalogue = catalogueTemplatesFor(schema, seed.reportKind);
    this.primaryKeys = this.report?.primary_field_keys ?? [];
    this.presetKeys = Object.keys(this.report?.clinical_defaults ?? {});
    this.hasReferences = (this.report?.reference_setting_keys.length ?? 0) > 0;
  }

  /** The snapshot last published; null until the review started. */
  get snapshot(): ReviewSnapshot | null {
    return this.#snapshot;
  }

  show(next: ReviewSnapshot): void {
    this.#snapshot = next;
  }

  // The snapshot's own values: a snapshot shares those that did not change, and
  // what is derived from one of them is built again only when it changes.
  readonly #issues = $derived(this.#snapshot?.issues ?? NONE);
  readonly #requirementIssues = $derived(this.#snapshot?.requirementIssues ?? NONE);
  readonly #extracted = $derived(this.#snapshot?.extracted ?? NO_VALUES);
  readonly #derivedValues = $derived(this.#snapshot?.derivedValues ?? NONE);

  readonly issues = $derived(withoutInfo(this.#issues));
  readonly requirementIssues = $derived(withoutInfo(this.#requirementIssues));
  readonly issuesByField = $derived(groupIssuesByField(this.issues));
  /** The issues by field as a record, for the conclusion editor. */
  readonly issuesRecord = $derived(Object.fromEntries(this.issuesByField));
  readonly visibilityKeys = $derived.by(() =>
    visibilityKeys(this.requirementIssues, this.issues, this.fields),
  );
  readonly displayValues = $derived.by(() => applyDerivedValues(this.#extracted, this.#derivedValues));
  /** Fields the physician has not filled that the service derived a value for. */
  // Both kept while a keystroke leaves them as they were: the form's fields read them.
  #lastFilled: readonly DerivedValue[] = [];
  readonly filledByService = $derived.by(
    () =>
      (this.#lastFilled = keepUnchangedItems(
        this.#lastFilled,
        this.#derivedValues.filter((derived) => !hasValue(valueOf(this.#extracted, derived.field))),
      )),
  );
  #lastErrorKeys: readonly string[] = [];
  /** The local errors of the form's own fields. */
  readonly localErrorKeys = $derived.by(
    () =>
      (this.#lastErrorKeys = keepUnchangedItems(
        this.#lastErrorKeys,
        Object.keys(this.#snapshot?.localInputErrors ?? {}).filter((key) => this.groupFieldKeys.has(key)),
      )),
  );

  readonly calculation = $derived(this.#snapshot?.lifecycle.calculation ?? 'pending');
  readonly calculationsCurrent = $derived.by(
    () =>
      this.#snapshot !== null &&
      this.#snapshot.lifecycle.calculation === 'current' &&
      this.#snapshot.lifecycle.appliedFmfRevision === this.#snapshot.lifecycle.inputRevision,
  );
  readonly fmf = $derived(this.#snapshot?.fmf ?? null);
  readonly showsSummary = $derived.by(() => this.fmf !== null || this.hasReferences);
  readonly inlineProjection = $derived(buildResultAnnotations(this.fmf));

  /** A worksheet reading is running. */
  readonly reading = $derived(this.#snapshot?.readingAdditional ?? false);
  readonly validating = $derived(this.#snapshot?.validating ?? false);
  readonly conclusionBlank = $derived.by(() => trimOrNull(this.#snapshot?.conclusionOverride) === null);
  readonly canUndo = $derived((this.#snapshot?.undoHistory.length ?? 0) > 0 && !this.reading);
  readonly canRedo = $derived((this.#snapshot?.redoHistory.length ?? 0) > 0 && !this.reading);
  /** No further reading: a rectification, one running, or the review's files at their limit. */
  readonly scanDisabled = $derived.by(
    () => this.isRectification || this.reading || attachmentsFull(this.#snapshot?.attachments ?? NONE),
  );

  readonly clinics = $derived(this.#snapshot?.clinics ?? NONE);
  readonly selectedClinic = $derived(
    this.clinics.find((clinic) => clinic.id === this.#snapshot?.selectedClinicID) ?? null,
  );
  /** What the conclusion's builder and dictation are told of the report. */
  readonly builderContext = $derived.by(() => {
    const styleGuide = this.#snapshot?.context.style_guide;
    return {
      report_kind: this.#reportKind,
      style_guide: typeof styleGuide === 'string' ? styleGuide : null,
      extracted: this.#snapshot?.extracted ?? {},
    };
  });

  /** The action bar's status line, if any. */
  readonly statusText = $derived.by(() =>
    this.isRectification && this.#snapshot?.rectificationKind === null
      ? 'Escolha a classificação da retificação para continuar.'
      : this.reading
        ? 'Escaneando…'
        : null,
  );
}
