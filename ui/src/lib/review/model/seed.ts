import type { PatientRecord } from '$lib/host/records/patients';
import { buildReportContext } from '$lib/schema/context';
import { applyNewReportDefaults } from '$lib/schema/defaults';
import type { ReportSchemaDocument } from '$lib/schema/document';
import { findReport, reportFieldKeys } from '$lib/schema/reports';
import { hasValue, valueOf } from '$lib/schema/values';
import {
  EXAM_DATE_KEY,
  EXTRACTED_CONTEXT_KEYS,
  isPlaceholderPatient,
  PATIENT_BIRTHDATE_KEY,
  PATIENT_CPF_KEY,
  PATIENT_NAME_KEY,
} from './constants';
import type { IssuedRevision, RectificationTarget, ReviewSeed } from './types';
import {
  applyDatingSource,
  copyJson,
  defaultGestationalAge,
  syncContextFromExtracted,
  todayInSaoPaulo,
  type ValueMap,
} from './values';

/** Raised when the catalogue has no report of the kind asked for. */
export class UnknownReportKindError extends Error {
  constructor(readonly reportKind: string) {
    super(`report kind not in the catalogue: ${reportKind}`);
    this.name = 'UnknownReportKindError';
  }
}

/** Freezes an object and everything it holds. */
export function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const item of Object.values(value)) deepFreeze(item);
  }
  return value;
}

/**
 * The seed of a review: a new report (no rectification) or the reopening of
 * an issued one (rectification and revision given). `today` is the day a new
 * report's exam date defaults to.
 */
export function buildInitialDraft(
  schema: ReportSchemaDocument,
  reportKind: string,
  patient: PatientRecord,
  preferences: Readonly<Record<string, string>> = {},
  rectification: RectificationTarget | null = null,
  revision: IssuedRevision | null = null,
  today: string = todayInSaoPaulo(),
): ReviewSeed {
  const report = findReport(schema, reportKind);
  if (report === undefined) throw new UnknownReportKindError(reportKind);
  const keys = new Set(reportFieldKeys(schema, report));
  const rectifying = rectification !== null;
  const realPatient = !isPlaceholderPatient(patient);

  let values: ValueMap = {};
  const defaulted = new Set<string>();
  if (rectifying) {
    for (const [key, value] of Object.entries(revision?.extracted ?? {})) {
      if (keys.has(key) && hasValue(value)) values[key] = copyJson(value);
    }
  } else {
    const preset = applyNewReportDefaults(schema, report, values);
    values = preset.values;
    for (const key of preset.defaultedKeys) defaulted.add(key);
  }

  if (realPatient) {
    values[PATIENT_NAME_KEY] = patient.full_name;
    values[PATIENT_BIRTHDATE_KEY] = patient.birthdate;
    if (patient.cpf !== null) values[PATIENT_CPF_KEY] = patient.cpf;
    else delete values[PATIENT_CPF_KEY];
  }

  let context: ValueMap =
    revision !== null
      ? copyJson(revision.context)
      : buildReportContext(schema, reportKind, patient, preferences);
  context = { ...context, report_kind: reportKind, patient_id: patient.id };
  if (realPatient) {
    context.patient_name = patient.full_name;
    context.patient_birthdate_iso = patient.birthdate;
    if (patient.cpf !== null) context.patient_cpf = patient.cpf;
    else delete context.patient_cpf;
  }

  if (rectifying) {
    for (const [clinicalKey, contextKey] of Object.entries(EXTRACTED_CONTEXT_KEYS)) {
      const stored = valueOf(context, contextKey);
      if (keys.has(clinicalKey) && !hasValue(valueOf(values, clinicalKey)) && hasValue(stored)) {
        values[clinicalKey] = copyJson(stored);
      }
    }
  } else {
    if (!hasValue(valueOf(values, EXAM_DATE_KEY))) {
      const examDate = valueOf(context, 'exam_date_iso');
      values[EXAM_DATE_KEY] = hasValue(examDate) ? examDate : today;
      defaulted.add(EXAM_DATE_KEY);
    }
    defaultGestationalAge(values, context, defaulted);
  }

  const dated = applyDatingSource(values);
  for (const key of defaulted) if (!Object.hasOwn(dated, key)) defaulted.delete(key);
  context = syncContextFromExtracted(context, dated);

  return deepFreeze({
    reportKind,
    patient: copyJson(patient),
    context,
    extracted: dated,
    extractedOriginal: {},
    extractionProof: null,
    fmf: null,
    extractionNotices: [],
    defaultedKeys: [...defaulted].sort(),
    unexpectedOriginalKeys: [],
    patientIdentityWarnings: [],
    derivedValues: [],
    rectification: rectification === null ? null : { ...rectification },
    conclusionOverride: revision?.conclusionOverride ?? null,
    restoredClinic: revision?.clinic ? copyJson(revision.clinic) : null,
    attachments: [],
    requiresGestationalContext: report.requires_gestational_context,
  });
}

/**
 * A new report's seed as the shell opens it: a document review, with the
 * physician's style guide when one is known.
 */
export function asDocumentReview(seed: ReviewSeed, styleGuide: string | null | undefined): ReviewSeed {
  const context: ValueMap = { ...copyJson(seed.context), document_body: '' };
  if (typeof styleGuide === 'string') context.style_guide = styleGuide;
  return deepFreeze({ ...copyJson(seed), context });
}
