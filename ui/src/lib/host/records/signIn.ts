import { z } from '$lib/zod';
import { integer, text, uuid } from './values';

export const SignedInUser = z.looseObject({
  id: uuid,
  fullName: text.nullable(),
  crm: text.nullable(),
  crmUf: text.nullable(),
  rqe: text.nullable(),
  specialty: text.nullable(),
  role: text,
});

export const SignIn = z.looseObject({
  user: SignedInUser,
  needsOnboarding: z.boolean(),
  expiresInSeconds: integer.min(0),
});
export type SignIn = z.output<typeof SignIn>;

export const BootstrapResult = z.looseObject({
  status: z.enum(['authenticated', 'loggedOut', 'secureStoreUnavailable']),
  session: SignIn.optional(),
  message: text.optional(),
});
export type BootstrapResult = z.output<typeof BootstrapResult>;

export const WhatsAppChallenge = z.looseObject({
  challenge_id: uuid,
  expires_in_seconds: integer.min(0),
  resend_after_seconds: integer.min(0),
  phone_hint: text,
});
export type WhatsAppChallenge = z.output<typeof WhatsAppChallenge>;
