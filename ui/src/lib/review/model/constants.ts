import type { PatientRecord } from '$lib/host/records/patients';

/** The id of the patient of a new report until the service resolves the real one. */
export const PLACEHOLDER_PATIENT_ID = '00000000-0000-0000-0000-000000000000';

export const PLACEHOLDER_PATIENT: Readonly<PatientRecord> = Object.freeze({
  id: PLACEHOLDER_PATIENT_ID,
  full_name: '',
  cpf: null,
  birthdate: '',
  created_at: '1970-01-01T00:00:00Z',
  updated_at: '1970-01-01T00:00:00Z',
});

export function isPlaceholderPatient(patient: Pick<PatientRecord, 'id'>): boolean {
  return patient.id === PLACEHOLDER_PATIENT_ID;
}

export const PATIENT_NAME_KEY = 'patient_name_extracted';
export const PATIENT_CPF_KEY = 'patient_cpf_extracted';
export const PATIENT_BIRTHDATE_KEY = 'patient_birthdate_iso_extracted';

/** Clinical keys that carry the patient's identity as read or typed. */
export const IDENTITY_KEYS: readonly string[] = Object.freeze([
  PATIENT_NAME_KEY,
  PATIENT_CPF_KEY,
  PATIENT_BIRTHDATE_KEY,
]);

/** Clinical keys mirrored into the report context, with the context key of each. */
export const EXTRACTED_CONTEXT_KEYS: Readonly<Record<string, string>> = Object.freeze({
  patient_name_extracted: 'patient_name',
  patient_cpf_extracted: 'patient_cpf',
  patient_birthdate_iso_extracted: 'patient_birthdate_iso',
  exam_date_iso_extracted: 'exam_date_iso',
  lmp_iso_extracted: 'lmp_iso',
  ga_weeks_extracted: 'ga_weeks',
  ga_days_extracted: 'ga_days',
});

export const EXAM_DATE_KEY = 'exam_date_iso_extracted';
export const GA_WEEKS_KEY = 'ga_weeks_extracted';
export const GA_DAYS_KEY = 'ga_days_extracted';
export const DATING_SOURCE_KEY = 'dating_source';
export const MEASUREMENTS_TEXT_KEY = 'measurements_original_text';

export const MAX_ATTACHMENTS = 5;
/** 12 MiB, summed over the files' output sizes. */
export const MAX_ATTACHMENT_BYTES = 12 * 1024 * 1024;

export const RECALCULATION_DEBOUNCE_MS = 500;

export const RECALCULATION_FAILED_MESSAGE = 'Não foi possível atualizar os resultados no servidor.';
export const RECALCULATION_INCOMPLETE_MESSAGE = 'Complete os dados necessários para atualizar os cálculos.';
export const NAME_REQUIRED_MESSAGE = 'Informe o nome da paciente.';
export const BIRTHDATE_REQUIRED_MESSAGE = 'Informe a data de nascimento.';
