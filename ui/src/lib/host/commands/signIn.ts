import { invokeDeclared } from '../invoke';
import type { BootstrapResult, SignIn, WhatsAppChallenge } from '../records/signIn';
import { hasNativeHost } from '../shell';

export interface CodeRequestInput {
  purpose: string;
  phoneE164: string;
}

export interface CodeVerificationInput {
  challengeId: string;
  code: string;
}

/** Outside the shell there is no session to restore, so the sign-in screen shows. */
export async function bootstrapSession(): Promise<BootstrapResult> {
  if (!hasNativeHost()) return { status: 'loggedOut' };
  return invokeDeclared('bootstrap_session');
}

export function logout(): Promise<unknown> {
  return invokeDeclared('logout');
}

export function deleteAccount(): Promise<unknown> {
  return invokeDeclared('delete_account');
}

export function requestSmsCode(input: CodeRequestInput): Promise<WhatsAppChallenge> {
  return invokeDeclared('request_sms_code', {
    input: { purpose: input.purpose, phoneE164: input.phoneE164 },
  });
}

export function requestWhatsappCode(input: CodeRequestInput): Promise<WhatsAppChallenge> {
  return invokeDeclared('request_whatsapp_code', {
    input: { purpose: input.purpose, phoneE164: input.phoneE164 },
  });
}

export function verifyWhatsappCode(input: CodeVerificationInput): Promise<SignIn> {
  return invokeDeclared('verify_whatsapp_code', {
    input: { challengeId: input.challengeId, code: input.code },
  });
}
