import { isBrazilianStateCode } from '$lib/format/brazilianStates';
import type { MeProfile } from '$lib/host/records/profile';

/** Words of a name split at runs of white space; a missing name has none. */
export function nameWords(name: string | null | undefined): string[] {
  const trimmed = (name ?? '').trim();
  return trimmed === '' ? [] : trimmed.split(/\s+/u);
}

export const CRM_PATTERN = /^[0-9]{1,7}$/;

/**
 * An incomplete profile is held back until it is set up. The service's own
 * needs_onboarding is not trusted for this: the page checks what reports print.
 */
export function needsProfileSetup(profile: MeProfile): boolean {
  const { user } = profile;
  return (
    !profile.signature_configured ||
    nameWords(user.full_name).length < 2 ||
    !CRM_PATTERN.test(user.crm ?? '') ||
    !isBrazilianStateCode(user.crm_uf)
  );
}
