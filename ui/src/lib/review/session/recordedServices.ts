import type { AccountRecords } from '$lib/records';
import { defaultReviewServices, reviewServices } from './services';
import type { ReviewServices } from '../model/types';

/**
 * The review's host calls as the shell makes them: the patient the review resolves (and may
 * correct on the service) is a write of that patient in the session's records, so a patient
 * search answered after it cannot show the record as it was; and a report goes out only once no
 * save of the physician's name, numbers or signature is out, since the service prints what it
 * holds when it issues.
 */
export function recordedReviewServices(
  records: () => AccountRecords,
  base: ReviewServices = defaultReviewServices,
): ReviewServices {
  return reviewServices({
    ...base,
    generate: async (input) => {
      await records().physicianSaved();
      return base.generate(input);
    },
    resolvePatient: (input) =>
      records().writePatient(
        input.patientId,
        () => base.resolvePatient(input),
        (resolved) => resolved.patient,
      ),
  });
}
