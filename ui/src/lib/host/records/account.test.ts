import { describe, it } from 'vitest';
import { expect } from 'vitest';
import { clinicRecord, sampleProfile, sessionView as sampleSessionView } from '../../../test/profiles';
import { checkCase, without, type RecordCase } from '../../../test/recordCases';
import { PatientList, PatientRecord, ResolvedReviewPatient } from './patients';
import {
  AccountSummary,
  ClinicRecord,
  EquipmentRecord,
  MeProfile,
  ReferencePreferencesReply,
  SignatureDrawing,
} from './profile';
import { BootstrapResult, SignIn, WhatsAppChallenge } from './signIn';
import type { z } from '$lib/zod';

const ID = '3f2504e0-4f89-41d3-9a0c-0305e82c3301';

const sessionView = sampleSessionView();

const clinic = clinicRecord({ id: ID, label: 'Matriz', phone: '1133334444', email: 'contato@aurora.med.br' });

const account = {
  plan_code: 'free',
  plan_name: 'Gratuito',
  monthly_cents: 0,
  balance_cents: 0,
  next_report_cents: 0,
  reports_this_month: 3,
  spent_this_month_cents: 0,
  reports_affordable: 10,
  tiers: [{ min_qty: 1, unit_price_cents: 900 }],
};

const equipment = {
  id: ID,
  manufacturer: 'Acme',
  model: 'V8',
  serial_number: null,
  asset_tag: null,
  anvisa_registration: null,
  archived: false,
  display_name: 'Acme V8',
};

const profile = {
  ...sampleProfile({ full_name: 'Ana Souza', specialty: null }),
  clinic,
  clinics: [clinic],
  account,
  equipment: [equipment],
  reference_preferences: { biometry: 'who2017' },
};

const patient = {
  id: ID,
  full_name: 'Maria Lima',
  cpf: null,
  birthdate: '1990-02-28',
  created_at: '2024-05-01T13:45:10Z',
  updated_at: '2024-05-01T13:45:10.5-03:00',
};

const table: Array<[string, z.ZodType, Record<string, any>, RecordCase[]]> = [
  [
    'SignIn (open)',
    SignIn,
    sessionView,
    [
      ['complete', () => undefined, 'accepted'],
      [
        'extra keys kept',
        (s) => ((s.user.extra = 1), (s.other = 'x'), s),
        (out) => expect([out.other, out.user.extra]).toEqual(['x', 1]),
      ],
      ['nullable name must be present', (s) => without(s.user, 'fullName') && s, 'refused'],
      ['user id not a UUID', (s) => ((s.user.id = 'abc'), s), 'refused'],
      ['negative expiry', (s) => ((s.expiresInSeconds = -1), s), 'refused'],
      ['fractional expiry', (s) => ((s.expiresInSeconds = 1.5), s), 'refused'],
    ],
  ],
  [
    'BootstrapResult (open)',
    BootstrapResult,
    { status: 'authenticated', session: sessionView },
    [
      ['signed in', () => undefined, 'accepted'],
      ['signed out, nothing else', () => ({ status: 'loggedOut' }), 'accepted'],
      [
        'store unavailable with message',
        () => ({ status: 'secureStoreUnavailable', message: 'Cofre indisponível.' }),
        'accepted',
      ],
      ['unknown status', () => ({ status: 'expired' }), 'refused'],
      ['malformed session', (s) => ((s.session.needsOnboarding = 'no'), s), 'refused'],
    ],
  ],
  [
    'WhatsAppChallenge (open)',
    WhatsAppChallenge,
    { challenge_id: ID, expires_in_seconds: 300, resend_after_seconds: 0, phone_hint: '•••• 4321' },
    [
      ['complete', () => undefined, 'accepted'],
      ['challenge id not a UUID', (s) => ((s.challenge_id = '1'), s), 'refused'],
      ['negative resend', (s) => ((s.resend_after_seconds = -1), s), 'refused'],
      ['hint missing', (s) => without(s, 'phone_hint'), 'refused'],
    ],
  ],
  [
    'ClinicRecord (open)',
    ClinicRecord,
    clinic,
    [
      ['complete', () => undefined, 'accepted'],
      [
        'id, label, is_active absent → defaults',
        (s) => without(s, 'id', 'label', 'is_active'),
        (out) => expect([out.id, out.label, out.is_active]).toEqual(['', '', true]),
      ],
      ['retention 100', (s) => ((s.report_retention_years = 100), s), 'accepted'],
      ['retention 19', (s) => ((s.report_retention_years = 19), s), 'refused'],
      ['retention 101', (s) => ((s.report_retention_years = 101), s), 'refused'],
      ['whatsapp must be present', (s) => without(s, 'whatsapp'), 'refused'],
      ['null label is not absent', (s) => ((s.label = null), s), 'refused'],
      ['extra key kept', (s) => ((s.logo_url = 'x'), s), (out) => expect(out.logo_url).toBe('x')],
    ],
  ],
  [
    'AccountSummary (open)',
    AccountSummary,
    account,
    [
      ['complete', () => undefined, 'accepted'],
      ['tier without price', (s) => (delete s.tiers[0].unit_price_cents, s), 'refused'],
      ['fractional balance', (s) => ((s.balance_cents = 10.5), s), 'refused'],
    ],
  ],
  [
    'EquipmentRecord (open)',
    EquipmentRecord,
    equipment,
    [
      ['complete', () => undefined, 'accepted'],
      ['archived missing', (s) => without(s, 'archived'), 'refused'],
    ],
  ],
  [
    'MeProfile (open)',
    MeProfile,
    profile,
    [
      ['complete', () => undefined, 'accepted'],
      ['clinics absent → empty list', (s) => without(s, 'clinics'), (out) => expect(out.clinics).toEqual([])],
      [
        'signature_configured absent → false',
        (s) => without(s, 'signature_configured'),
        (out) => expect(out.signature_configured).toBe(false),
      ],
      [
        'defaults reach nested clinics',
        (s) => (without(s.clinics[0], 'is_active'), s),
        (out) => expect(out.clinics[0].is_active).toBe(true),
      ],
      ['clinic missing', (s) => without(s, 'clinic'), 'refused'],
      ['preference not a text', (s) => ((s.reference_preferences.biometry = 1), s), 'refused'],
      ['equipment missing', (s) => without(s, 'equipment'), 'refused'],
    ],
  ],
  [
    'ReferencePreferencesReply (strict)',
    ReferencePreferencesReply,
    { preferences: { biometry: 'who2017' } },
    [
      ['complete', () => undefined, 'accepted'],
      ['extra key', (s) => ((s.updated_at = 'x'), s), 'refused'],
    ],
  ],
  [
    'SignatureDrawing (closed)',
    SignatureDrawing,
    {
      strokes: [
        [
          { x: 1, y: 2.5 },
          { x: 3, y: 4 },
        ],
      ],
    },
    [
      ['complete', () => undefined, 'accepted'],
      [
        'extra keys dropped',
        (s) => ((s.strokes[0][0].pressure = 0.5), (s.version = 2), s),
        (out) =>
          expect(out).toEqual({
            strokes: [
              [
                { x: 1, y: 2.5 },
                { x: 3, y: 4 },
              ],
            ],
          }),
      ],
      ['point without y', (s) => (delete s.strokes[0][1].y, s), 'refused'],
      ['coordinate as text', (s) => ((s.strokes[0][0].x = '1'), s), 'refused'],
    ],
  ],
  [
    'PatientRecord (open)',
    PatientRecord,
    patient,
    [
      ['complete', () => undefined, 'accepted'],
      ['birthdate not a real day', (s) => ((s.birthdate = '1990-02-30'), s), 'refused'],
      ['created_at without zone', (s) => ((s.created_at = '2024-05-01T13:45:10'), s), 'refused'],
      ['cpf must be present', (s) => without(s, 'cpf'), 'refused'],
    ],
  ],
  [
    'patient list (open)',
    PatientList,
    { patients: [patient] },
    [
      ['complete', () => undefined, 'accepted'],
      ['one bad patient refuses the list', (s) => ((s.patients[0].id = 'x'), s), 'refused'],
    ],
  ],
  [
    'ResolvedReviewPatient (open)',
    ResolvedReviewPatient,
    { patient, extraction_proof: 'proof' },
    [
      ['complete', () => undefined, 'accepted'],
      ['proof null', (s) => ((s.extraction_proof = null), s), 'accepted'],
      ['proof absent', (s) => without(s, 'extraction_proof'), 'refused'],
    ],
  ],
];

describe.each(table)('%s', (_name, record, sample, cases) => {
  it.each(cases)('%s', (...row) => checkCase(record, sample, row as RecordCase));
});
