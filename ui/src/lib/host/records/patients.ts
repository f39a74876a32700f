// The answer records are the command declaration's (declared.ts).
export { PatientList, PatientRecord, ResolvedReviewPatient } from './declared';
