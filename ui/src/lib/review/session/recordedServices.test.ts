import { describe, expect, it } from 'vitest';
import type { GenerateReportInput } from '$lib/host/commands/reports';
import type { ResolvedReviewPatient } from '$lib/host/records/patients';
import { MeProfile } from '$lib/host/records/profile';
import { Lifetime } from '$lib/lifetime';
import { deferred, settle, type Deferred } from '../../../test/deferred';
import { NETWORK_ERROR, sampleProfile } from '../../../test/profiles';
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

describe('a report issued while the physician’s data is being saved', () => {
  it.each([
    ['saved', (reply: Deferred<MeProfile>) => reply.resolve(MeProfile.parse(sampleProfile()))],
    ['not saved', (reply: Deferred<MeProfile>) => reply.reject(NETWORK_ERROR)],
  ])('goes out only once the signature save has ended, %s', async (_case, end) => {
    const session = new Lifetime();
    const records = recordsWith(MeProfile.parse(sampleProfile()), session);
    const base = fakeServices();
    const services = recordedReviewServices(() => records, base.services);
    const signature = deferred<MeProfile>();
    void records.saveSignature(session.child(), () => signature.promise).catch(() => undefined);

    void services.generate({} as GenerateReportInput).catch(() => undefined);
    await settle();
    // The service would print the signature it still holds.
    expect(base.fakes.generate.calls).toHaveLength(0);
    end(signature);
    await settle();
    expect(base.fakes.generate.calls).toHaveLength(1);
  });

  it('is never sent once the session has ended meanwhile', async () => {
    const session = new Lifetime();
    const records = recordsWith(MeProfile.parse(sampleProfile()), session);
    const base = fakeServices();
    const services = recordedReviewServices(() => records, base.services);
    const profile = deferred<MeProfile>();
    void records.saveProfile(session.child(), () => profile.promise).catch(() => undefined);
    void services.generate({} as GenerateReportInput).catch(() => undefined);
    session.end();
    profile.resolve(MeProfile.parse(sampleProfile()));
    await settle();
    expect(base.fakes.generate.calls).toHaveLength(0);
  });
});
