// Sample host replies shared by the unit tests and the page tests.
import type { ClinicRecord } from '$lib/host/records/profile';

export const USER_ID = '3f2504e0-4f89-41d3-9a0c-0305e82c3301';
export const CHALLENGE_ID = '9b2f6c1e-1a2b-4c3d-8e4f-a1b2c3d4e5f6';
export const OTHER_CHALLENGE_ID = '6fa459ea-ee8a-4ca4-894e-db77e160355e';

export function sessionView(fullName: string | null = 'Ana Souza') {
  return {
    user: {
      id: USER_ID,
      fullName,
      crm: '123456',
      crmUf: 'SP',
      rqe: null,
      specialty: null,
      role: 'physician',
    },
    needsOnboarding: false,
    expiresInSeconds: 900,
  };
}

export interface SampleUser {
  full_name: string | null;
  crm: string | null;
  crm_uf: string | null;
  specialty: string | null;
}

export interface SampleAccount {
  plan_code: string;
  plan_name: string;
  monthly_cents: number;
  balance_cents: number;
  next_report_cents: number;
  reports_this_month: number;
  spent_this_month_cents: number;
  reports_affordable: number;
}

/** A clinic as the host lists it, changed where a test needs. */
export function clinicRecord(overrides: Partial<ClinicRecord> = {}): ClinicRecord {
  return {
    id: '0b7f4a52-8c1d-4e2f-9a3b-5c6d7e8f9a0b',
    label: '',
    is_active: true,
    name: 'Clínica Aurora',
    address: 'Rua A, 1',
    phone: '1130000000',
    whatsapp: null,
    email: null,
    website: null,
    cnpj: null,
    has_logo: false,
    report_retention_years: 20,
    ...overrides,
  };
}

/** A complete profile (the gate lets it through) unless changed. */
export function sampleProfile(
  user: Partial<SampleUser> = {},
  extra: { signature_configured?: boolean; account?: Partial<SampleAccount> } = {},
) {
  return {
    user: {
      id: USER_ID,
      full_name: 'Ana Beatriz Souza',
      crm: '123456',
      crm_uf: 'SP',
      rqe: null,
      specialty: 'Radiologia',
      role: 'physician',
      ...user,
    },
    clinic: clinicRecord({
      id: USER_ID,
      label: 'Matriz',
      address: 'Rua das Acácias, 120 — Curitiba/PR',
      phone: '4133334444',
    }),
    clinics: [],
    account: {
      plan_code: 'pro',
      plan_name: 'Profissional',
      monthly_cents: 14900,
      balance_cents: 12000,
      next_report_cents: 600,
      reports_this_month: 12,
      spent_this_month_cents: 7200,
      reports_affordable: 1234,
      tiers: [],
      ...extra.account,
    },
    needs_onboarding: false,
    signature_configured: extra.signature_configured ?? true,
    equipment: [],
    reference_preferences: {},
  };
}

export function sampleChallenge(resendAfter = 60, expiresIn = 300, id = CHALLENGE_ID) {
  return {
    challenge_id: id,
    expires_in_seconds: expiresIn,
    resend_after_seconds: resendAfter,
    phone_hint: '+55 41 9****-9999',
  };
}

export const UNAUTHORIZED_ERROR = { code: 'unauthorized', message: 'Entre novamente para continuar.' };
export const NETWORK_ERROR = { code: 'network_error', message: 'Sem conexão com o servidor do Quillora.' };
