// Written by host/src/app/tools/declare_commands.mjs from host/src/app/commands.json:
// edit that file and run the script.
// The records the page checks each command's answer with.
import { ReportSchemaDocument } from '$lib/schema/document';
import { z } from '$lib/zod';
import {
  integer,
  isoDate,
  isoDateTime,
  jsonMap,
  jsonValue,
  nonEmptyText,
  number,
  text,
  textMap,
  uuid,
} from './values';

export const SignedInUser = z.looseObject({
  id: uuid,
  fullName: text.nullable(),
  crm: text.nullable(),
  crmUf: text.nullable(),
  rqe: text.nullable(),
  specialty: text.nullable(),
  role: text,
});
export type SignedInUser = z.output<typeof SignedInUser>;

export const SignIn = z.looseObject({
  user: SignedInUser,
  needsOnboarding: z.boolean(),
  expiresInSeconds: integer.min(0),
});
export type SignIn = z.output<typeof SignIn>;

export const BootstrapResult = z.looseObject({
  status: z.enum(['authenticated', 'loggedOut', 'secureStoreUnavailable']),
  session: SignIn.optional(),
  message: text.optional(),
});
export type BootstrapResult = z.output<typeof BootstrapResult>;

export const WhatsAppChallenge = z.looseObject({
  challenge_id: uuid,
  expires_in_seconds: integer.min(0),
  resend_after_seconds: integer.min(0),
  phone_hint: text,
});
export type WhatsAppChallenge = z.output<typeof WhatsAppChallenge>;

export const PatientRecord = z.looseObject({
  id: uuid,
  full_name: text,
  cpf: text.nullable(),
  birthdate: isoDate,
  created_at: isoDateTime,
  updated_at: isoDateTime,
});
export type PatientRecord = z.output<typeof PatientRecord>;

export const PatientList = z.looseObject({
  patients: z.array(PatientRecord),
});
export type PatientList = z.output<typeof PatientList>;

export const ResolvedReviewPatient = z.looseObject({
  patient: PatientRecord,
  extraction_proof: text.nullable(),
});
export type ResolvedReviewPatient = z.output<typeof ResolvedReviewPatient>;

export const MeUser = z.looseObject({
  id: uuid,
  full_name: text.nullable(),
  crm: text.nullable(),
  crm_uf: text.nullable(),
  rqe: text.nullable(),
  specialty: text.nullable(),
  role: text,
});
export type MeUser = z.output<typeof MeUser>;

export const ClinicRecord = z.looseObject({
  id: text.default(''),
  label: text.default(''),
  is_active: z.boolean().default(true),
  name: text,
  address: text,
  phone: text,
  whatsapp: text.nullable(),
  email: text.nullable(),
  website: text.nullable(),
  cnpj: text.nullable(),
  has_logo: z.boolean(),
  report_retention_years: integer.min(20).max(100),
});
export type ClinicRecord = z.output<typeof ClinicRecord>;

export const ClinicList = z.array(ClinicRecord);
export type ClinicList = z.output<typeof ClinicList>;

export const PriceTier = z.looseObject({
  min_qty: integer,
  unit_price_cents: integer,
});
export type PriceTier = z.output<typeof PriceTier>;

export const AccountSummary = z.looseObject({
  plan_code: text,
  plan_name: text,
  monthly_cents: integer,
  balance_cents: integer,
  next_report_cents: integer,
  reports_this_month: integer,
  spent_this_month_cents: integer,
  reports_affordable: integer,
  tiers: z.array(PriceTier),
});
export type AccountSummary = z.output<typeof AccountSummary>;

export const EquipmentRecord = z.looseObject({
  id: uuid,
  manufacturer: text,
  model: text,
  serial_number: text.nullable(),
  asset_tag: text.nullable(),
  anvisa_registration: text.nullable(),
  archived: z.boolean(),
  display_name: text,
});
export type EquipmentRecord = z.output<typeof EquipmentRecord>;

export const MeProfile = z.looseObject({
  user: MeUser,
  clinic: ClinicRecord,
  clinics: z.array(ClinicRecord).default(() => []),
  account: AccountSummary,
  needs_onboarding: z.boolean(),
  signature_configured: z.boolean().default(false),
  equipment: z.array(EquipmentRecord),
  reference_preferences: textMap,
});
export type MeProfile = z.output<typeof MeProfile>;

export const ReferencePreferencesReply = z.strictObject({
  preferences: textMap,
});
export type ReferencePreferencesReply = z.output<typeof ReferencePreferencesReply>;

/** A point keeps only x and y. */
export const SignaturePoint = z.object({
  x: number,
  y: number,
});
export type SignaturePoint = z.output<typeof SignaturePoint>;

export const SignatureDrawing = z.object({
  strokes: z.array(z.array(SignaturePoint)),
});
export type SignatureDrawing = z.output<typeof SignatureDrawing>;

export const StagedFileView = z.discriminatedUnion('kind', [
  z.looseObject({
    id: uuid,
    fileName: text,
    outputBytes: integer.min(1),
    kind: z.literal('image'),
    width: integer.min(1),
    height: integer.min(1),
    pageCount: z.null(),
    previewDataUrl: text.startsWith('data:image/jpeg;base64,'),
  }),
  z.looseObject({
    id: uuid,
    fileName: text,
    outputBytes: integer.min(1),
    kind: z.literal('pdf'),
    width: z.null(),
    height: z.null(),
    pageCount: integer.min(1),
    previewDataUrl: z.null(),
  }),
]);
export type StagedFileView = z.output<typeof StagedFileView>;

export const StagedFileList = z.array(StagedFileView);
export type StagedFileList = z.output<typeof StagedFileList>;

export const PreparedLogoView = z.strictObject({
  id: uuid,
  fileName: z.enum(['logo.jpg', 'logo.png']),
  outputBytes: integer.min(1).max(2097152), // 2 MiB
  width: integer.min(1).max(800),
  height: integer.min(1).max(800),
  previewDataUrl: text.refine(
    (value) => value.startsWith('data:image/jpeg;base64,') || value.startsWith('data:image/png;base64,'),
  ),
});
export type PreparedLogoView = z.output<typeof PreparedLogoView>;

export const ConclusionReply = z.object({
  body: nonEmptyText,
});
export type ConclusionReply = z.output<typeof ConclusionReply>;

export const MeasurementsReply = z.object({
  text,
});
export type MeasurementsReply = z.output<typeof MeasurementsReply>;

export const ExtractionNotice = z.strictObject({
  kind: z.enum(['discarded', 'invalid', 'converted', 'rounded', 'unreadable']),
  field: nonEmptyText,
  message: nonEmptyText,
});
export type ExtractionNotice = z.output<typeof ExtractionNotice>;

export const DerivedValuePremise = z.looseObject({
  field: text,
  value: jsonValue,
});
export type DerivedValuePremise = z.output<typeof DerivedValuePremise>;

export const DerivedValue = z.looseObject({
  rule_id: text,
  field: text,
  value: jsonValue,
  premises: z.array(DerivedValuePremise),
  source_id: text,
  rationale: text,
});
export type DerivedValue = z.output<typeof DerivedValue>;

export const CalculationStatus = z.looseObject({
  code: text,
  message: text.nullish(),
});
export type CalculationStatus = z.output<typeof CalculationStatus>;

export const WorksheetResult = z.looseObject({
  context: jsonMap,
  extracted: jsonMap,
  extraction_proof: nonEmptyText,
  extraction_notices: z.array(ExtractionNotice).optional(),
  fmf: jsonMap.nullable(),
  calculation_status: CalculationStatus,
  derived_values: z.array(DerivedValue).optional(),
  derivation_ruleset_version: text.optional(),
});
export type WorksheetResult = z.output<typeof WorksheetResult>;

export const RecalculationResult = z.looseObject({
  context: jsonMap,
  fmf: jsonMap.nullable(),
  calculation_status: CalculationStatus,
  derived_values: z.array(DerivedValue).optional(),
  derivation_ruleset_version: text.optional(),
});
export type RecalculationResult = z.output<typeof RecalculationResult>;

export const IssueTarget = z.looseObject({
  route: z.enum(['review', 'patient', 'profile', 'clinic', 'global']),
  field_keys: z.array(text),
});
export type IssueTarget = z.output<typeof IssueTarget>;

export const ValidationIssue = z.looseObject({
  severity: z.enum(['info', 'warning', 'error']),
  field: text,
  message: text,
  source_id: text,
  obligation_level: text,
  applicability: text,
  policy: text,
  target: IssueTarget,
});
export type ValidationIssue = z.output<typeof ValidationIssue>;

export const ValidationIssueList = z.array(ValidationIssue);
export type ValidationIssueList = z.output<typeof ValidationIssueList>;

export const ValidationResult = z.looseObject({
  ready: z.boolean(),
  issues: ValidationIssueList,
  derived_values: z.array(DerivedValue).optional(),
  derivation_ruleset_version: text.optional(),
});
export type ValidationResult = z.output<typeof ValidationResult>;

export const IssuedReport = z.strictObject({
  handle: uuid,
  url: text.refine(
    (value) =>
      value.startsWith('quillora-pdf://localhost/') || value.startsWith('http://quillora-pdf.localhost/'),
  ),
  reportId: uuid,
  fileName: text.regex(/^laudo-[0-9a-f-]+\.pdf$/),
  chargedCents: integer.nullable(),
  balanceCents: integer.nullable(),
});
export type IssuedReport = z.output<typeof IssuedReport>;

export const ReportHistoryEntry = z.strictObject({
  id: uuid,
  report_kind: text.nullable(),
  ga_display: text.nullable(),
  charged_cents: integer,
  month_sequence: integer.nullable(),
  created_at: isoDateTime.nullable(),
  supersedes: text.nullable(),
  rectification: text.nullable(),
  ruleset_version: text.nullable(),
});
export type ReportHistoryEntry = z.output<typeof ReportHistoryEntry>;

export const ReportHistory = z.strictObject({
  reports: z.array(ReportHistoryEntry),
});
export type ReportHistory = z.output<typeof ReportHistory>;

export const ReportRevision = z.strictObject({
  report_id: uuid,
  report_kind: text,
  patient: PatientRecord,
  context: jsonMap,
  extracted: jsonMap,
  conclusion_override: text.nullable(),
  clinic: ClinicRecord.nullish(),
});
export type ReportRevision = z.output<typeof ReportRevision>;

export const ReportSchemaReply = z.looseObject({
  schema: ReportSchemaDocument,
  source: z.enum(['network', 'bundle']),
});
export type ReportSchemaReply = z.output<typeof ReportSchemaReply>;

export const TrainingContribution = z.object({
  purpose: text,
  key: text,
  value: text,
  variant: text,
  page: integer,
  region: z.array(number),
});
export type TrainingContribution = z.output<typeof TrainingContribution>;

export const TrainingSample = z.object({
  id: uuid,
  status: text,
  mime_type: text,
  summary: text,
  contributions: z.array(TrainingContribution),
  questions: z.array(text),
});
export type TrainingSample = z.output<typeof TrainingSample>;

export const TrainingState = z.object({
  id: uuid.nullable(),
  report_kind: text,
  revision: integer,
  guide: text.nullable(),
  samples: z.array(TrainingSample),
});
export type TrainingState = z.output<typeof TrainingState>;

export const TrainingFile = z.object({
  mime_type: text,
  base64: text,
});
export type TrainingFile = z.output<typeof TrainingFile>;

/** Why the host loaded the page again. */
export const PageRestart = z.enum(['web_process_crashed', 'web_process_memory']);
export type PageRestart = z.output<typeof PageRestart>;

/** What the host holds for a page loaded again. */
export const PageCopyReply = z.looseObject({
  restart: PageRestart.nullable(),
  copy: text.nullable(),
});
export type PageCopyReply = z.output<typeof PageCopyReply>;
