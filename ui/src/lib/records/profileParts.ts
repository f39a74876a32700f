import type { MeProfile } from '$lib/host/records/profile';

/**
 * The records a profile answer carries, each written by its own commands: the physician (name,
 * council numbers, signature), the clinics (the active one and the list), the account (plan and
 * balance), the equipment and the reference preferences.
 */
export type ProfilePart = 'physician' | 'clinics' | 'account' | 'equipment' | 'preferences';

const PART_FIELDS: Readonly<Record<ProfilePart, readonly (keyof MeProfile)[]>> = {
  physician: ['user', 'needs_onboarding', 'signature_configured'],
  clinics: ['clinic', 'clinics'],
  account: ['account'],
  equipment: ['equipment'],
  preferences: ['reference_preferences'],
};

export const PROFILE_PARTS = Object.keys(PART_FIELDS) as readonly ProfilePart[];

/**
 * The profile shown once `answer` has come in: the parts `takes` lets it set come from the
 * answer, the others stay as `shown` has them. A profile of another physician changes nothing;
 * with none shown yet, the answer is taken whole.
 */
export function mergeProfile(
  shown: MeProfile | null,
  answer: MeProfile,
  takes: (part: ProfilePart) => boolean,
): MeProfile | null {
  if (shown !== null && shown.user.id !== answer.user.id) return null;
  const merged: Record<string, unknown> = { ...answer };
  let changed = false;
  for (const part of PROFILE_PARTS) {
    if (takes(part) || shown === null) {
      changed = true;
      continue;
    }
    for (const field of PART_FIELDS[part]) merged[field] = shown[field];
  }
  return changed ? (merged as MeProfile) : null;
}
