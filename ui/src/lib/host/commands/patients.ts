import { invokeParsed } from '../invoke';
import { PatientList, PatientRecord, ResolvedReviewPatient } from '../records/patients';
import { orNull } from './optional';

export interface PatientInput {
  fullName: string;
  birthdateIso: string;
  cpf?: string | null;
}

export interface ResolveReviewPatientInput {
  patientId: string;
  fullName: string;
  cpf?: string | null;
  birthdateIso: string;
  reportKind: string;
  extractedOriginal?: unknown;
  extractionProof?: string | null;
}

function patientBody(input: PatientInput) {
  return { fullName: input.fullName, birthdateIso: input.birthdateIso, cpf: orNull(input.cpf) };
}

export function searchPatients(query: string): Promise<PatientList> {
  return invokeParsed(PatientList, 'search_patients', { query });
}

export function createPatient(input: PatientInput): Promise<PatientRecord> {
  return invokeParsed(PatientRecord, 'create_patient', { input: patientBody(input) });
}

export function updatePatient(id: string, input: PatientInput): Promise<PatientRecord> {
  return invokeParsed(PatientRecord, 'update_patient', { id, input: patientBody(input) });
}

export function resolveReviewPatient(input: ResolveReviewPatientInput): Promise<ResolvedReviewPatient> {
  return invokeParsed(ResolvedReviewPatient, 'resolve_review_patient', {
    input: {
      patientId: input.patientId,
      fullName: input.fullName,
      cpf: orNull(input.cpf),
      birthdateIso: input.birthdateIso,
      reportKind: input.reportKind,
      extractedOriginal: orNull(input.extractedOriginal),
      extractionProof: orNull(input.extractionProof),
    },
  });
}
