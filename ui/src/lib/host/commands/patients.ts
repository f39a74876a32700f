import { invokeDeclared } from '../invoke';
import type { PatientList, PatientRecord, ResolvedReviewPatient } from '../records/patients';
import { orNull } from './optional';
// The argument records are the command declaration's.
import type { PatientInput, ResolveReviewPatientInput } from './declared';
export type { PatientInput, ResolveReviewPatientInput };

function patientBody(input: PatientInput) {
  return { fullName: input.fullName, birthdateIso: input.birthdateIso, cpf: orNull(input.cpf) };
}

export function searchPatients(query: string): Promise<PatientList> {
  return invokeDeclared('search_patients', { query });
}

export function createPatient(input: PatientInput): Promise<PatientRecord> {
  return invokeDeclared('create_patient', { input: patientBody(input) });
}

export function updatePatient(id: string, input: PatientInput): Promise<PatientRecord> {
  return invokeDeclared('update_patient', { id, input: patientBody(input) });
}

export function resolveReviewPatient(input: ResolveReviewPatientInput): Promise<ResolvedReviewPatient> {
  return invokeDeclared('resolve_review_patient', {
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
