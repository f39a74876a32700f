import { normalizeSearchText } from '$lib/format';
import type { ClinicRecord } from '$lib/host/records/profile';

export const DEFAULT_RETENTION_YEARS = 20;

export type OptionalClinicField = 'phone' | 'cnpj' | 'email' | 'website' | 'retention';

export const CLINIC_OPTIONAL_FIELDS: ReadonlyArray<{ key: OptionalClinicField; label: string }> = [
  { key: 'phone', label: 'Telefone' },
  { key: 'cnpj', label: 'CNPJ' },
  { key: 'email', label: 'E-mail' },
  { key: 'website', label: 'Site' },
  { key: 'retention', label: 'Guarda dos laudos' },
];

export const RETENTION_CHOICES: readonly number[] = Array.from({ length: 81 }, (_, i) => i + 20);

export interface ClinicFields {
  label: string;
  name: string;
  address: string;
  phone: string;
  whatsapp: string;
  email: string;
  website: string;
  cnpj: string;
  retentionYears: number;
}

export function clinicFields(clinic: ClinicRecord): ClinicFields {
  return {
    label: clinic.label,
    name: clinic.name,
    address: clinic.address,
    phone: clinic.phone,
    whatsapp: clinic.whatsapp ?? '',
    email: clinic.email ?? '',
    website: clinic.website ?? '',
    cnpj: clinic.cnpj ?? '',
    retentionYears: clinic.report_retention_years,
  };
}

const filled = (text: string | null) => (text ?? '').trim() !== '';

/** The optional fields a clinic shows at first: those it has a value for. */
export function shownOptionalFields(clinic: ClinicRecord): OptionalClinicField[] {
  const has: Record<OptionalClinicField, boolean> = {
    phone: filled(clinic.phone),
    cnpj: filled(clinic.cnpj),
    email: filled(clinic.email),
    website: filled(clinic.website),
    retention: clinic.report_retention_years !== DEFAULT_RETENTION_YEARS,
  };
  return CLINIC_OPTIONAL_FIELDS.filter((field) => has[field.key]).map((field) => field.key);
}

export function filterClinics(clinics: readonly ClinicRecord[], search: string): ClinicRecord[] {
  const wanted = normalizeSearchText(search);
  if (wanted === '') return [...clinics];
  return clinics.filter(
    (clinic) =>
      normalizeSearchText(clinic.name).includes(wanted) ||
      normalizeSearchText(clinic.whatsapp ?? '').includes(wanted),
  );
}
