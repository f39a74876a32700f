// Written by host/src/app/tools/declare_commands.mjs from host/src/app/commands.json:
// edit that file and run the script.
// The commands the page calls, their arguments keyed as the host reads them, and their answers.
import { z } from '$lib/zod';
import {
  BootstrapResult,
  ClinicList,
  ClinicRecord,
  ConclusionReply,
  IssuedReport,
  MeProfile,
  MeasurementsReply,
  PageCopyReply,
  PatientList,
  PatientRecord,
  PreparedLogoView,
  RecalculationResult,
  ReferencePreferencesReply,
  ReportHistory,
  ReportRevision,
  ReportSchemaReply,
  ResolvedReviewPatient,
  SignIn,
  SignatureDrawing,
  StagedFileList,
  TrainingFile,
  TrainingState,
  ValidationResult,
  WhatsAppChallenge,
  WorksheetResult,
} from '../records/declared';
import { text } from '../records/values';
import type { ChannelReference } from '../channel';

export type ProfileInput = {
  fullName?: string | null;
  crm?: string | null;
  crmUf?: string | null;
  rqe?: string | null;
  specialty?: string | null;
};

export type ReferencePreferencesInput = {
  preferences: Record<string, string>;
};

export type ClinicInput = {
  name?: string | null;
  address?: string | null;
  phone?: string | null;
  whatsapp?: string | null;
  email?: string | null;
  website?: string | null;
  cnpj?: string | null;
  reportRetentionYears?: number | null;
  label?: string | null;
};

export type PatientInput = {
  fullName: string;
  cpf?: string | null;
  birthdateIso: string;
};

export type ResolveReviewPatientInput = {
  patientId: string;
  fullName: string;
  cpf?: string | null;
  birthdateIso: string;
  reportKind: string;
  extractedOriginal?: unknown;
  extractionProof?: string | null;
};

export type WhatsAppCodeInput = {
  purpose: string;
  fullName?: string | null;
  crm?: string | null;
  crmUf?: string | null;
  phoneE164: string;
};

export type WhatsAppVerification = {
  challengeId: string;
  code: string;
};

export type GenerateReportInput = {
  emission_id: string;
  context: unknown;
  extracted: unknown;
  extracted_original?: unknown;
  extraction_proof?: string | null;
  conclusion_override?: string | null;
  supersedes_report_id?: string | null;
  rectification?: string | null;
  clinic_id?: string | null;
};

export type ValidateReportInput = {
  context: unknown;
  extracted: unknown;
  conclusion_override?: string | null;
  supersedes_report_id?: string | null;
  clinic_id?: string | null;
};

export type ReportDataInput = {
  context: unknown;
  extracted: unknown;
};

export type PageCommandArguments = {
  bootstrap_session: Record<string, never>;
  logout: Record<string, never>;
  watch_session_notices: {
    events: ChannelReference;
  };
  delete_account: Record<string, never>;
  request_sms_code: {
    input: WhatsAppCodeInput;
  };
  request_whatsapp_code: {
    input: WhatsAppCodeInput;
  };
  verify_whatsapp_code: {
    input: WhatsAppVerification;
  };
  get_report_schema: Record<string, never>;
  pick_worksheet_files: {
    current: readonly string[];
  };
  discard_worksheet_file: {
    id: string;
  };
  open_report_pdf: {
    id: string;
  };
  save_report_pdf: {
    handle: string;
  };
  discard_report_pdf: {
    handle: string;
  };
  process_worksheet: {
    ids: readonly string[];
    context: unknown;
  };
  builder_conclusion: {
    input: unknown;
  };
  builder_measurements: {
    input: unknown;
  };
  validate_report: {
    input: ValidateReportInput;
  };
  recalculate_report: {
    input: ReportDataInput;
  };
  generate_report: {
    input: GenerateReportInput;
  };
  get_report_revision: {
    id: string;
  };
  get_report_history: Record<string, never>;
  get_training: {
    reportKind: string;
  };
  upload_training: {
    ids: readonly string[];
    reportKind: string;
  };
  retry_training: {
    id: string;
  };
  training_file: {
    id: string;
  };
  start_dictation: {
    events: ChannelReference;
    builder?: unknown;
  };
  stop_dictation: {
    cancel: boolean;
  };
  get_me: Record<string, never>;
  update_profile: {
    input: ProfileInput;
  };
  update_reference_preferences: {
    input: ReferencePreferencesInput;
  };
  get_doctor_signature: Record<string, never>;
  save_doctor_signature: {
    input: unknown;
  };
  list_clinics: Record<string, never>;
  create_clinic: Record<string, never>;
  update_clinic_by_id: {
    id: string;
    input: ClinicInput;
  };
  activate_clinic: {
    id: string;
  };
  archive_clinic: {
    id: string;
  };
  pick_clinic_logo: Record<string, never>;
  upload_clinic_logo: {
    id: string;
  };
  get_clinic_logo: {
    clinicId: string;
  };
  delete_clinic_logo: Record<string, never>;
  search_patients: {
    query: string;
  };
  create_patient: {
    input: PatientInput;
  };
  update_patient: {
    id: string;
    input: PatientInput;
  };
  resolve_review_patient: {
    input: ResolveReviewPatientInput;
  };
  keep_page_copy: {
    copy?: string | null;
  };
  page_copy: Record<string, never>;
};

export type PageCommand = keyof PageCommandArguments;

/** Every command the page calls, in the declaration's order. */
export const PAGE_COMMANDS: readonly PageCommand[] = [
  'bootstrap_session',
  'logout',
  'watch_session_notices',
  'delete_account',
  'request_sms_code',
  'request_whatsapp_code',
  'verify_whatsapp_code',
  'get_report_schema',
  'pick_worksheet_files',
  'discard_worksheet_file',
  'open_report_pdf',
  'save_report_pdf',
  'discard_report_pdf',
  'process_worksheet',
  'builder_conclusion',
  'builder_measurements',
  'validate_report',
  'recalculate_report',
  'generate_report',
  'get_report_revision',
  'get_report_history',
  'get_training',
  'upload_training',
  'retry_training',
  'training_file',
  'start_dictation',
  'stop_dictation',
  'get_me',
  'update_profile',
  'update_reference_preferences',
  'get_doctor_signature',
  'save_doctor_signature',
  'list_clinics',
  'create_clinic',
  'update_clinic_by_id',
  'activate_clinic',
  'archive_clinic',
  'pick_clinic_logo',
  'upload_clinic_logo',
  'get_clinic_logo',
  'delete_clinic_logo',
  'search_patients',
  'create_patient',
  'update_patient',
  'resolve_review_patient',
  'keep_page_copy',
  'page_copy',
];

/** A command's arguments, which may be left out where it takes none that are required. */
export type ArgumentsOf<C extends PageCommand> =
  Record<string, never> extends PageCommandArguments[C]
    ? [args?: PageCommandArguments[C]]
    : [args: PageCommandArguments[C]];

// An answer the page ignores or takes whole is handed on unchecked.
const unchecked = z.unknown();

/** The record each command's answer is checked with. */
export const PAGE_ANSWERS = {
  bootstrap_session: BootstrapResult,
  logout: unchecked,
  watch_session_notices: unchecked,
  delete_account: unchecked,
  request_sms_code: WhatsAppChallenge,
  request_whatsapp_code: WhatsAppChallenge,
  verify_whatsapp_code: SignIn,
  get_report_schema: ReportSchemaReply,
  pick_worksheet_files: StagedFileList,
  discard_worksheet_file: unchecked,
  open_report_pdf: IssuedReport,
  save_report_pdf: unchecked,
  discard_report_pdf: unchecked,
  process_worksheet: WorksheetResult,
  builder_conclusion: ConclusionReply,
  builder_measurements: MeasurementsReply,
  validate_report: ValidationResult,
  recalculate_report: RecalculationResult,
  generate_report: IssuedReport,
  get_report_revision: ReportRevision,
  get_report_history: ReportHistory,
  get_training: TrainingState,
  upload_training: TrainingState,
  retry_training: unchecked,
  training_file: TrainingFile,
  start_dictation: unchecked,
  stop_dictation: unchecked,
  get_me: MeProfile,
  update_profile: MeProfile,
  update_reference_preferences: ReferencePreferencesReply,
  get_doctor_signature: SignatureDrawing.nullable(),
  save_doctor_signature: MeProfile,
  list_clinics: ClinicList,
  create_clinic: ClinicRecord,
  update_clinic_by_id: ClinicRecord,
  activate_clinic: ClinicList,
  archive_clinic: ClinicList,
  pick_clinic_logo: PreparedLogoView.nullable(),
  upload_clinic_logo: ClinicRecord,
  get_clinic_logo: text,
  delete_clinic_logo: ClinicRecord,
  search_patients: PatientList,
  create_patient: PatientRecord,
  update_patient: PatientRecord,
  resolve_review_patient: ResolvedReviewPatient,
  keep_page_copy: unchecked,
  page_copy: PageCopyReply,
} satisfies Record<PageCommand, z.ZodType>;

/** What a command resolves with once its answer passed its record. */
export type AnswerOf<C extends PageCommand> = z.output<(typeof PAGE_ANSWERS)[C]>;
