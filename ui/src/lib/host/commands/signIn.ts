import { invokeCommand, invokeParsed } from '../invoke';
import { BootstrapResult, SignIn, WhatsAppChallenge } from '../records/signIn';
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
  return invokeParsed(BootstrapResult, 'bootstrap_session');
}

export function logout(): Promise<unknown> {
  return invokeCommand('logout');
}

export function deleteAccount(): Promise<unknown> {
  return invokeCommand('delete_account');
}

export function requestSmsCode(input: CodeRequestInput): Promise<WhatsAppChallenge> {
  return invokeParsed(WhatsAppChallenge, 'request_sms_code', {
    input: { purpose: input.purpose, phoneE164: input.phoneE164 },
  });
}

export function requestWhatsappCode(input: CodeRequestInput): Promise<WhatsAppChallenge> {
  return invokeParsed(WhatsAppChallenge, 'request_whatsapp_code', {
    input: { purpose: input.purpose, phoneE164: input.phoneE164 },
  });
}

export function verifyWhatsappCode(input: CodeVerificationInput): Promise<SignIn> {
  return invokeParsed(SignIn, 'verify_whatsapp_code', {
    input: { challengeId: input.challengeId, code: input.code },
  });
}
