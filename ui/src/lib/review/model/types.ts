import type { StagedFileView } from '$lib/host/records/files';
import type { PatientRecord, ResolvedReviewPatient } from '$lib/host/records/patients';
import type { ClinicRecord } from '$lib/host/records/profile';
import type { IssuedReport } from '$lib/host/records/reports';
import type { ValidationIssue, ValidationResult } from '$lib/host/records/validation';
import type {
  DerivedValue,
  ExtractionNotice,
  RecalculationResult,
  WorksheetResult,
} from '$lib/host/records/worksheet';
import type { GenerateReportInput } from '$lib/host/commands/reports';
import type { ResolveReviewPatientInput } from '$lib/host/commands/patients';
import type { ReviewLifecycle } from './lifecycle';
import type { ValueMap } from './values';

export const RECTIFICATION_KINDS = ['adendo', 'correcao', 'retratacao'] as const;
export type RectificationKind = (typeof RECTIFICATION_KINDS)[number];

export interface RectificationTarget {
  /** The issued report being rectified. */
  reportID: string;
  reportKind: string;
  /** Null until the physician classifies the rectification. */
  kind: RectificationKind | null;
}

/** What is restored of an issued report when it is reopened. */
export interface IssuedRevision {
  context: ValueMap;
  extracted: ValueMap;
  conclusionOverride: string | null;
  clinic: ClinicRecord | null;
}

/** Where a review starts from; the session never changes it. */
export interface ReviewSeed {
  reportKind: string;
  patient: PatientRecord;
  context: ValueMap;
  extracted: ValueMap;
  /** What the last worksheet reading gave (frozen). */
  extractedOriginal: Readonly<ValueMap>;
  extractionProof: string | null;
  fmf: ValueMap | null;
  extractionNotices: ExtractionNotice[];
  /** Sorted keys whose value was preset rather than read or typed. */
  defaultedKeys: string[];
  /** Sorted keys of read values that this report kind does not use. */
  unexpectedOriginalKeys: string[];
  patientIdentityWarnings: string[];
  derivedValues: DerivedValue[];
  rectification: RectificationTarget | null;
  conclusionOverride: string | null;
  restoredClinic: ClinicRecord | null;
  attachments: StagedFileView[];
  requiresGestationalContext: boolean;
}

/**
 * The fields of the review's state that a worksheet reading replaces, kept so that undoing the
 * reading can put them back: the one list, from which `ScanSnapshot` and `takeScan` follow.
 */
export const SCAN_FIELDS = [
  'context',
  'displayContext',
  'extracted',
  'extractedOriginal',
  'fmf',
  'defaultedKeys',
  'localInputErrors',
  'derivedValues',
  'extractionProof',
  'extractionNotices',
  'unexpectedOriginalKeys',
  'patientIdentityWarnings',
  'attachments',
  'authoredKeys',
] as const satisfies readonly (keyof ReviewSnapshot)[];

/** The state a worksheet reading replaces (`SCAN_FIELDS` of the snapshot). */
export type ScanSnapshot = Pick<ReviewSnapshot, (typeof SCAN_FIELDS)[number]>;

export interface ConclusionHistoryEntry {
  /** The conclusion text before the change. */
  body: string;
  /** Present on the entry made by a worksheet reading. */
  scan?: ScanSnapshot;
}

export interface ReviewSnapshot {
  clinics: ClinicRecord[];
  selectedClinicID: string | null;
  patient: PatientRecord;
  lifecycle: ReviewLifecycle;
  /** Sent to the service. */
  context: ValueMap;
  /** The context as the service last returned it; shown. */
  displayContext: ValueMap;
  extracted: ValueMap;
  extractedOriginal: Readonly<ValueMap>;
  fmf: ValueMap | null;
  /** The issues of the last full validation. */
  issues: ValidationIssue[];
  /** The issues of the last background requirement check. */
  requirementIssues: ValidationIssue[];
  defaultedKeys: string[];
  recalculationMessage: string | null;
  validating: boolean;
  finalReviewOpen: boolean;
  conclusionOverride: string | null;
  undoHistory: ConclusionHistoryEntry[];
  redoHistory: ConclusionHistoryEntry[];
  /** Input the screen could not accept, by key. */
  localInputErrors: Record<string, string>;
  derivedValues: DerivedValue[];
  rectificationKind: RectificationKind | null;
  extractionProof: string | null;
  extractionNotices: ExtractionNotice[];
  unexpectedOriginalKeys: string[];
  patientIdentityWarnings: string[];
  attachments: StagedFileView[];
  /** Keys whose value the physician typed or cleared. */
  authoredKeys: string[];
  /** A worksheet reading is running. */
  readingAdditional: boolean;
}

/** The host calls of a review, injected so that tests drive the answers. */
export interface ReviewServices {
  recalculate(context: ValueMap, extracted: ValueMap): Promise<RecalculationResult>;
  validate(
    context: ValueMap,
    extracted: ValueMap,
    conclusionOverride: string | null,
    supersedesReportID: string | null,
    clinicID: string | null,
  ): Promise<ValidationResult>;
  resolvePatient(input: ResolveReviewPatientInput): Promise<ResolvedReviewPatient>;
  pickAdditional(currentIDs: string[]): Promise<StagedFileView[]>;
  processAdditional(ids: string[], context: ValueMap): Promise<WorksheetResult>;
  discardAdditional(id: string): Promise<unknown>;
  builderMeasurements(
    reportKind: string,
    extracted: ValueMap,
    styleGuide: string | null,
  ): Promise<{ text: string }>;
  generate(input: GenerateReportInput): Promise<IssuedReport>;
  /** Releases the host's handle of an issued PDF that will not be shown. */
  discardIssued(handle: string): Promise<unknown>;
}
