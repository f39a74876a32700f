import { z } from '$lib/zod';
import { integer, number, text, textMap, uuid } from './values';

export const MeUser = z.looseObject({
  id: uuid,
  full_name: text.nullable(),
  crm: text.nullable(),
  crm_uf: text.nullable(),
  rqe: text.nullable(),
  specialty: text.nullable(),
  role: text,
});
export type MeUser = z.output<typeof MeUser>;

export const ClinicRecord = z.looseObject({
  id: text.default(''),
  label: text.default(''),
  is_active: z.boolean().default(true),
  name: text,
  address: text,
  phone: text,
  whatsapp: text.nullable(),
  email: text.nullable(),
  website: text.nullable(),
  cnpj: text.nullable(),
  has_logo: z.boolean(),
  report_retention_years: integer.min(20).max(100),
});
export type ClinicRecord = z.output<typeof ClinicRecord>;

export const ClinicList = z.array(ClinicRecord);

export const PriceTier = z.looseObject({
  min_qty: integer,
  unit_price_cents: integer,
});

export const AccountSummary = z.looseObject({
  plan_code: text,
  plan_name: text,
  monthly_cents: integer,
  balance_cents: integer,
  next_report_cents: integer,
  reports_this_month: integer,
  spent_this_month_cents: integer,
  reports_affordable: integer,
  tiers: z.array(PriceTier),
});
export type AccountSummary = z.output<typeof AccountSummary>;

export const EquipmentRecord = z.looseObject({
  id: uuid,
  manufacturer: text,
  model: text,
  serial_number: text.nullable(),
  asset_tag: text.nullable(),
  anvisa_registration: text.nullable(),
  archived: z.boolean(),
  display_name: text,
});
export type EquipmentRecord = z.output<typeof EquipmentRecord>;

export const MeProfile = z.looseObject({
  user: MeUser,
  clinic: ClinicRecord,
  clinics: z.array(ClinicRecord).default(() => []),
  account: AccountSummary,
  needs_onboarding: z.boolean(),
  signature_configured: z.boolean().default(false),
  equipment: z.array(EquipmentRecord),
  reference_preferences: textMap,
});
export type MeProfile = z.output<typeof MeProfile>;

export const ReferencePreferencesReply = z.strictObject({
  preferences: textMap,
});

/** Points keep only x and y; anything else a point carries is dropped. */
export const SignaturePoint = z.object({ x: number, y: number });
export const SignatureDrawing = z.object({
  strokes: z.array(z.array(SignaturePoint)),
});
export type SignatureDrawing = z.output<typeof SignatureDrawing>;
