import { invokeDeclared } from '../invoke';
import type { MeProfile, SignatureDrawing } from '../records/profile';
import { orNull } from './optional';
// The argument records are the command declaration's.
import type { ProfileInput } from './declared';
export type { ProfileInput };

export interface SignatureInput {
  full_name: string;
  crm: string;
  crm_uf: string;
  drawing: SignatureDrawing;
}

export function getMe(): Promise<MeProfile> {
  return invokeDeclared('get_me');
}

export function updateProfile(input: ProfileInput): Promise<MeProfile> {
  return invokeDeclared('update_profile', {
    input: {
      fullName: orNull(input.fullName),
      crm: orNull(input.crm),
      crmUf: orNull(input.crmUf),
      rqe: orNull(input.rqe),
      specialty: orNull(input.specialty),
    },
  });
}

export function getDoctorSignature(): Promise<SignatureDrawing | null> {
  return invokeDeclared('get_doctor_signature');
}

export function saveDoctorSignature(input: SignatureInput): Promise<MeProfile> {
  return invokeDeclared('save_doctor_signature', {
    input: {
      full_name: input.full_name,
      crm: input.crm,
      crm_uf: input.crm_uf,
      drawing: input.drawing,
    },
  });
}

/** Resolves with the saved preferences alone. */
export async function updateReferencePreferences(
  preferences: Record<string, string>,
): Promise<Record<string, string>> {
  const reply = await invokeDeclared('update_reference_preferences', {
    input: { preferences },
  });
  return reply.preferences;
}
