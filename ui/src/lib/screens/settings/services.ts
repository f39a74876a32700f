import { updateProfile, type ProfileInput } from '$lib/host/commands/profile';
import { deleteAccount } from '$lib/host/commands/signIn';
import type { MeProfile } from '$lib/host/records/profile';

/** What the settings screen asks of the host. */
export interface SettingsServices {
  updateProfile(input: ProfileInput): Promise<MeProfile>;
  deleteAccount(): Promise<unknown>;
}

export const hostSettingsServices: SettingsServices = { updateProfile, deleteAccount };
