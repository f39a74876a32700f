import { createPatient, searchPatients, updatePatient, type PatientInput } from '$lib/host/commands/patients';
import type { PatientList, PatientRecord } from '$lib/host/records/patients';

/** What the patients screen asks of the host. */
export interface PatientServices {
  search(query: string): Promise<PatientList>;
  create(input: PatientInput): Promise<PatientRecord>;
  update(id: string, input: PatientInput): Promise<PatientRecord>;
}

export const hostPatientServices: PatientServices = {
  search: searchPatients,
  create: createPatient,
  update: updatePatient,
};
