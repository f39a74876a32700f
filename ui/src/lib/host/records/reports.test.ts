import { describe, expect, it } from 'vitest';
import type { z } from '$lib/zod';
import { checkCase, without, type RecordCase } from '../../../test/recordCases';
import { ConclusionReply, MeasurementsReply } from './builder';
import { PreparedLogoView, StagedFileView } from './files';
import { IssuedReport, ReportHistory, ReportRevision } from './reports';
import { TrainingFile, TrainingState } from './training';
import { ValidateReportInput, ValidationResult } from './validation';
import { RecalculationResult, WorksheetResult } from './worksheet';

const ID = '3f2504e0-4f89-41d3-9a0c-0305e82c3301';
const REPORT_ID = '9b2f6c1e-1a2b-4c3d-8e4f-a1b2c3d4e5f6';

const image = {
  id: ID,
  fileName: 'ficha.jpg',
  outputBytes: 1200,
  kind: 'image',
  width: 2000,
  height: 1500,
  pageCount: null,
  previewDataUrl: 'data:image/jpeg;base64,AAAA',
};
const pdf = {
  ...image,
  fileName: 'ficha.pdf',
  kind: 'pdf',
  width: null,
  height: null,
  pageCount: 2,
  previewDataUrl: null,
};

const logo = {
  id: ID,
  fileName: 'logo.png',
  outputBytes: 2_097_152,
  width: 800,
  height: 1,
  previewDataUrl: 'data:image/png;base64,AAAA',
};

const derived = {
  rule_id: 'ga.by_crl',
  field: 'ga_weeks_extracted',
  value: 12,
  premises: [{ field: 'crl', value: 55.1 }],
  source_id: 'rule.ga',
  rationale: 'Idade gestacional pelo CCN.',
};

const worksheet = {
  context: { report_kind: 'morfologico2_tri' },
  extracted: { bpd: 45.2 },
  extraction_proof: 'proof-1',
  extraction_notices: [{ kind: 'rounded', field: 'bpd', message: 'Arredondado.' }],
  fmf: null,
  calculation_status: { code: 'ok' },
  derived_values: [derived],
  derivation_ruleset_version: '2026.1',
};

const issue = {
  severity: 'warning',
  field: 'bcf',
  message: 'Confira o BCF.',
  source_id: 'rule.bcf',
  obligation_level: 'recommended',
  applicability: 'always',
  policy: 'warn',
  target: { route: 'review', field_keys: ['bcf'] },
};

const issued = {
  handle: ID,
  url: `http://quillora-pdf.localhost/${ID}`,
  reportId: REPORT_ID,
  fileName: `laudo-${REPORT_ID}.pdf`,
  chargedCents: 900,
  balanceCents: null,
};

const historyEntry = {
  id: REPORT_ID,
  report_kind: 'obstetrico1_tri',
  ga_display: '12s 3d',
  charged_cents: 900,
  month_sequence: 4,
  created_at: '2026-01-05T10:00:00Z',
  supersedes: null,
  rectification: null,
  ruleset_version: null,
};

const patient = {
  id: ID,
  full_name: 'Maria Lima',
  cpf: '52998224725',
  birthdate: '1990-02-28',
  created_at: '2024-05-01T13:45:10Z',
  updated_at: '2024-05-01T13:45:10Z',
};

const revision = {
  report_id: REPORT_ID,
  report_kind: 'obstetrico1_tri',
  patient,
  context: { report_kind: 'obstetrico1_tri' },
  extracted: { crl: 55.1 },
  conclusion_override: null,
  clinic: null,
};

const training = {
  id: null,
  report_kind: 'obstetrico1_tri',
  revision: 3,
  guide: null,
  samples: [
    {
      id: ID,
      status: 'ready',
      mime_type: 'application/pdf',
      summary: 'Laudo de exemplo.',
      contributions: [
        { purpose: 'style', key: 'k', value: 'v', variant: 'a', page: 1, region: [0, 0.5, 1, 1] },
      ],
      questions: [],
    },
  ],
};

const table: Array<[string, z.ZodType, Record<string, any>, RecordCase[]]> = [
  [
    'StagedFileView, image (open)',
    StagedFileView,
    image,
    [
      ['complete', () => undefined, 'accepted'],
      ['PDF variant', () => structuredClone(pdf), 'accepted'],
      ['extra key kept', (s) => ((s.sha = 'x'), s), (out) => expect(out.sha).toBe('x')],
      ['PNG preview', (s) => ((s.previewDataUrl = 'data:image/png;base64,AAAA'), s), 'refused'],
      ['page count on an image', (s) => ((s.pageCount = 1), s), 'refused'],
      ['zero bytes', (s) => ((s.outputBytes = 0), s), 'refused'],
      ['zero width', (s) => ((s.width = 0), s), 'refused'],
      ['PDF with a width', () => ({ ...pdf, width: 100 }), 'refused'],
      ['PDF with a preview', () => ({ ...pdf, previewDataUrl: 'data:image/jpeg;base64,AA' }), 'refused'],
      ['unknown kind', (s) => ((s.kind = 'video'), s), 'refused'],
    ],
  ],
  [
    'PreparedLogoView (strict)',
    PreparedLogoView,
    logo,
    [
      ['2,097,152 bytes', () => undefined, 'accepted'],
      ['2,097,153 bytes', (s) => ((s.outputBytes = 2_097_153), s), 'refused'],
      [
        'JPEG',
        (s) => ((s.fileName = 'logo.jpg'), (s.previewDataUrl = 'data:image/jpeg;base64,AA'), s),
        'accepted',
      ],
      ['other file name', (s) => ((s.fileName = 'logo.webp'), s), 'refused'],
      ['width 801', (s) => ((s.width = 801), s), 'refused'],
      ['WebP preview', (s) => ((s.previewDataUrl = 'data:image/webp;base64,AA'), s), 'refused'],
      ['extra key', (s) => ((s.mime = 'image/png'), s), 'refused'],
    ],
  ],
  [
    'WorksheetResult (open)',
    WorksheetResult,
    worksheet,
    [
      ['complete', () => undefined, 'accepted'],
      [
        'optional lists absent',
        (s) => without(s, 'extraction_notices', 'derived_values', 'derivation_ruleset_version'),
        'accepted',
      ],
      ['fmf must be present', (s) => without(s, 'fmf'), 'refused'],
      ['empty proof', (s) => ((s.extraction_proof = ''), s), 'refused'],
      ['status message null', (s) => ((s.calculation_status.message = null), s), 'accepted'],
      ['notice with extra key (strict)', (s) => ((s.extraction_notices[0].hint = 'x'), s), 'refused'],
      ['notice of unknown kind', (s) => ((s.extraction_notices[0].kind = 'guessed'), s), 'refused'],
      ['notice with empty field', (s) => ((s.extraction_notices[0].field = ''), s), 'refused'],
      ['derived value null is a value', (s) => ((s.derived_values[0].value = null), s), 'accepted'],
      ['derived value missing', (s) => (delete s.derived_values[0].value, s), 'refused'],
      ['extracted as a list', (s) => ((s.extracted = []), s), 'refused'],
    ],
  ],
  [
    'RecalculationResult (open)',
    RecalculationResult,
    { context: {}, fmf: { ga: 12 }, calculation_status: { code: 'ok', message: 'Calculado.' } },
    [
      ['complete', () => undefined, 'accepted'],
      ['status without code', (s) => (delete s.calculation_status.code, s), 'refused'],
    ],
  ],
  [
    'ValidationResult (open)',
    ValidationResult,
    { ready: false, issues: [issue] },
    [
      ['complete', () => undefined, 'accepted'],
      ['unknown severity', (s) => ((s.issues[0].severity = 'fatal'), s), 'refused'],
      ['unknown route', (s) => ((s.issues[0].target.route = 'billing'), s), 'refused'],
      [
        'target extra key kept',
        (s) => ((s.issues[0].target.anchor = 'x'), s),
        (out) => expect(out.issues[0].target.anchor).toBe('x'),
      ],
    ],
  ],
  [
    'IssuedReport (strict)',
    IssuedReport,
    issued,
    [
      ['complete', () => undefined, 'accepted'],
      ['private scheme url', (s) => ((s.url = `quillora-pdf://localhost/${ID}`), s), 'accepted'],
      ['extra key', (s) => ((s.pages = 2), s), 'refused'],
      ['url under another scheme', (s) => ((s.url = `https://quillora-pdf.localhost/${ID}`), s), 'refused'],
      ['upper-case file name', (s) => ((s.fileName = `laudo-${REPORT_ID.toUpperCase()}.pdf`), s), 'refused'],
      ['charged cents absent', (s) => without(s, 'chargedCents'), 'refused'],
      // What the host answers: ids of version 1 to 8 with the RFC 4122 variant, or nil or
      // max; amounts within ±(2^53 − 1), which a double holds exactly.
      [
        'report id of version 1, amounts at their bounds',
        (s) => (
          (s.reportId = '6f1c2b3a-4d5e-1f60-8a7b-9c0d1e2f3a4b'),
          (s.chargedCents = 9_007_199_254_740_991),
          (s.balanceCents = -9_007_199_254_740_991),
          s
        ),
        'accepted',
      ],
      ['nil report id', (s) => ((s.reportId = '00000000-0000-0000-0000-000000000000'), s), 'accepted'],
      [
        'report id of version 0',
        (s) => ((s.reportId = '6f1c2b3a-4d5e-0f60-8a7b-9c0d1e2f3a4b'), s),
        'refused',
      ],
      ['amount beyond 2^53 − 1', (s) => ((s.balanceCents = 9_007_199_254_740_992), s), 'refused'],
    ],
  ],
  [
    'history list (strict)',
    ReportHistory,
    { reports: [historyEntry] },
    [
      ['complete', () => undefined, 'accepted'],
      ['extra key on the list', (s) => ((s.total = 1), s), 'refused'],
      ['extra key on an entry', (s) => ((s.reports[0].pdf_url = 'x'), s), 'refused'],
      ['created_at null', (s) => ((s.reports[0].created_at = null), s), 'accepted'],
      ['charged cents null', (s) => ((s.reports[0].charged_cents = null), s), 'refused'],
    ],
  ],
  [
    'ReportRevision (strict)',
    ReportRevision,
    revision,
    [
      ['complete', () => undefined, 'accepted'],
      ['clinic absent', (s) => without(s, 'clinic'), 'accepted'],
      [
        'clinic with defaults',
        (s) => (
          (s.clinic = {
            name: 'C',
            address: 'A',
            phone: 'P',
            whatsapp: null,
            email: null,
            website: null,
            cnpj: null,
            has_logo: true,
            report_retention_years: 25,
          }),
          s
        ),
        (out) => expect(out.clinic.is_active).toBe(true),
      ],
      ['extra key', (s) => ((s.charged_cents = 1), s), 'refused'],
      [
        'open patient keeps its extras',
        (s) => ((s.patient.notes = 'x'), s),
        (out) => expect(out.patient.notes).toBe('x'),
      ],
    ],
  ],
  [
    'TrainingState (closed)',
    TrainingState,
    training,
    [
      ['complete', () => undefined, 'accepted'],
      [
        'extra keys dropped at every level',
        (s) => ((s.extra = 1), (s.samples[0].extra = 1), (s.samples[0].contributions[0].extra = 1), s),
        (out) =>
          expect([out.extra, out.samples[0].extra, out.samples[0].contributions[0].extra]).toEqual([
            undefined,
            undefined,
            undefined,
          ]),
      ],
      ['fractional page', (s) => ((s.samples[0].contributions[0].page = 1.5), s), 'refused'],
      ['id not a UUID', (s) => ((s.id = 'x'), s), 'refused'],
    ],
  ],
  [
    'training file (closed)',
    TrainingFile,
    { mime_type: 'image/png', base64: 'AAAA' },
    [
      ['complete', () => undefined, 'accepted'],
      [
        'extra key dropped',
        (s) => ((s.size = 3), s),
        (out) => expect(out).toEqual({ mime_type: 'image/png', base64: 'AAAA' }),
      ],
    ],
  ],
  [
    'conclusion (closed)',
    ConclusionReply,
    { body: 'Gestação tópica.' },
    [
      ['complete', () => undefined, 'accepted'],
      ['empty body', () => ({ body: '' }), 'refused'],
    ],
  ],
  [
    'measurements (closed)',
    MeasurementsReply,
    { text: '' },
    [
      ['empty text', () => undefined, 'accepted'],
      ['not a text', () => ({ text: null }), 'refused'],
    ],
  ],
  [
    'ValidateReportInput (strict)',
    ValidateReportInput,
    { context: {}, extracted: {}, conclusion_override: null, supersedes_report_id: null },
    [
      ['clinic_id absent → null', () => undefined, (out) => expect(out.clinic_id).toBeNull()],
      ['supersedes must be a UUID', (s) => ((s.supersedes_report_id = 'x'), s), 'refused'],
      ['extra key', (s) => ((s.emission_id = ID), s), 'refused'],
    ],
  ],
];

describe.each(table)('%s', (_name, record, sample, cases) => {
  it.each(cases)('%s', (...row) => checkCase(record, sample, row as RecordCase));
});
