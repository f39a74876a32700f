import { invokeParsed } from '../invoke';
import { PatientList, PatientRecord, ResolvedReviewPatient } from '../records/patients';
import { orNull } from './optional';
// The argument records are the command declaration's.
import type { PatientInput, ResolveReviewPatientInput } from './declared';
export type { PatientInput, ResolveReviewPatientInput };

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
