import { describe, expect, it } from 'vitest';
import type { ResolvedReviewPatient } from '$lib/host/records/patients';
import { MARIA } from '../../../test/compiledSchema';
import { recordsWith } from '../../../test/records';
import { fakeServices } from '../../../test/sessionHarness';
import { recordedReviewServices } from './recordedServices';

describe('the review’s patient in the session’s records', () => {
  it('is the corrected patient, over a search sent before the correction', async () => {
    const records = recordsWith(null);
    const base = fakeServices();
    const services = recordedReviewServices(() => records, base.services);

    // A patient search goes out, then the review corrects the patient.
    const read = records.read();
    const resolving = services.resolvePatient({
      patientId: MARIA.id,
      fullName: 'Maria José Souza Lima',
      birthdateIso: MARIA.birthdate,
      reportKind: 'tireoide',
    });
    const corrected = { ...MARIA, full_name: 'Maria José Souza Lima' };
    const answer: ResolvedReviewPatient = { patient: corrected, extraction_proof: null };
    base.fakes.resolvePatient.last().resolve(answer);
    // The review gets the service's answer as it was.
    expect(await resolving).toBe(answer);

    expect(records.patientsRead(read, [MARIA])).toEqual([corrected]);
    expect(records.patient(MARIA.id)).toEqual(corrected);
  });
});
