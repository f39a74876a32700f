import type { MeProfile } from '$lib/host/records/profile';
import { Lifetime } from '$lib/lifetime';
import { AccountRecords } from '$lib/records';

/**
 * The records of a session (a new one unless given) that has loaded `profile`, after the
 * `earlier` session's records if any.
 */
export function recordsWith(
  profile: MeProfile | null,
  session: Lifetime = new Lifetime(),
  earlier?: AccountRecords,
): AccountRecords {
  const records = new AccountRecords(session, earlier);
  if (profile !== null) records.profileRead(records.read(), profile);
  return records;
}
