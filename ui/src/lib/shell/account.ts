import type { AccountSummary, MeProfile } from '$lib/host/records/profile';

/** Free access needs a named plan: a blank plan code with zero prices is an account not yet priced. */
export function hasFreeAccess(account: AccountSummary): boolean {
  return account.monthly_cents === 0 && account.next_report_cents === 0 && account.plan_code !== '';
}

const MONOGRAM = 'QU';

/** The first two characters of the full name in upper case, or the product's monogram. */
export function userInitials(profile: MeProfile | null): string {
  const name = (profile?.user.full_name ?? '').trim();
  if (name === '') return MONOGRAM;
  return [...name].slice(0, 2).join('').toLocaleUpperCase('pt-BR');
}

export function userDisplayName(profile: MeProfile | null): string {
  const name = (profile?.user.full_name ?? '').trim();
  return name === '' ? 'Médico' : name;
}

/** "CRM 123456/SP" when a CRM is known, else a reassurance that the session is protected. */
export function userCouncilLine(profile: MeProfile | null): string {
  const crm = (profile?.user.crm ?? '').trim();
  if (crm === '') return 'Sessão protegida';
  const state = (profile?.user.crm_uf ?? '').trim();
  return state === '' ? `CRM ${crm}` : `CRM ${crm}/${state}`;
}

const integerBr = new Intl.NumberFormat('pt-BR', { maximumFractionDigits: 0 });

export function formatCount(value: number): string {
  return integerBr.format(value);
}
