import { describe, expect, it } from 'vitest';
import { MeProfile } from '$lib/host/records/profile';
import { sampleProfile, type SampleUser } from '../../../test/profiles';
import { needsProfileSetup } from './profileGate';

function profile(user: Partial<SampleUser>, signature = true): MeProfile {
  return MeProfile.parse(sampleProfile(user, { signature_configured: signature }));
}

describe('needsProfileSetup', () => {
  it.each<[string, Partial<SampleUser>, boolean, boolean]>([
    ['a complete profile', {}, true, false],
    ['a two-word name of five letters', { full_name: 'Al Bo' }, true, false],
    ['a name padded and split by several spaces', { full_name: '  Ana \t  Souza ' }, true, false],
    ['no signature', {}, false, true],
    ['a one-word name', { full_name: 'Ana' }, true, true],
    ['a blank name', { full_name: '   ' }, true, true],
    ['no name', { full_name: null }, true, true],
    ['an eight-digit CRM', { crm: '12345678' }, true, true],
    ['a CRM with a letter', { crm: '12345A' }, true, true],
    ['no CRM', { crm: null }, true, true],
    ['a seven-digit CRM', { crm: '1234567' }, true, false],
    ['a state code that is not one of the 27', { crm_uf: 'XX' }, true, true],
    ['a state in lower case', { crm_uf: 'sp' }, true, true],
    ['no state', { crm_uf: null }, true, true],
  ])('%s', (_label, user, signature, needed) => {
    expect(needsProfileSetup(profile(user, signature))).toBe(needed);
  });

  it('ignores the service’s own onboarding flag', () => {
    const complete = MeProfile.parse({ ...sampleProfile(), needs_onboarding: true });
    expect(needsProfileSetup(complete)).toBe(false);
  });
});
