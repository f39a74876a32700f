import { z } from '$lib/zod';
import { isoDate, isoDateTime, text, uuid } from './values';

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
