import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { getReportSchema } from '../host/commands/schema';
import { rawFixture } from '../../test/schemaFixture';
import { ReportSchemaDocument } from './document';

type Doc = Record<string, any>;

const fieldOf = (doc: Doc, key: string) => doc.fields.find((field: Doc) => field.key === key);

const cases: Array<[string, (doc: Doc) => void, 'accepted' | 'refused']> = [
  ['the fixture as written', () => undefined, 'accepted'],
  ['an extra key on the document', (doc) => (doc.published_at = '2026-01-01'), 'accepted'],
  ['an extra key on a report', (doc) => (doc.reports[0].ordering = 3), 'accepted'],
  ['an extra key on a field', (doc) => (fieldOf(doc, 'bcf').placeholder = 'bpm'), 'accepted'],
  ['a category without symbol', (doc) => delete doc.categories[0].symbol, 'accepted'],
  ['a field without compact_label', (doc) => delete fieldOf(doc, 'bcf').compact_label, 'accepted'],
  ['a field without default_value', (doc) => delete fieldOf(doc, 'numero_fetos').default_value, 'accepted'],
  [
    'a field without visible_when',
    (doc) => delete fieldOf(doc, 'gemelar_corionicidade').visible_when,
    'accepted',
  ],
  [
    'a reference setting with any depends_on',
    (doc) => (doc.reference_settings[0].depends_on = [1, 'x']),
    'accepted',
  ],
  ['an extra key on the pathology catalogue', (doc) => (doc.pathology_catalog.source = 'x'), 'refused'],
  [
    'an extra key on a pathology template',
    (doc) => (doc.pathology_catalog.templates[0].icd = 'Q03'),
    'refused',
  ],
  [
    'an extra key on the validation messages',
    (doc) => (doc.pathology_catalog.validation_messages.other = 'x'),
    'refused',
  ],
  [
    'a template with no report kinds',
    (doc) => (doc.pathology_catalog.templates[0].report_kinds = []),
    'refused',
  ],
  ['a template with an empty label', (doc) => (doc.pathology_catalog.templates[0].label = ''), 'refused'],
  [
    'a template without status_field',
    (doc) => delete doc.pathology_catalog.templates[0].status_field,
    'refused',
  ],
  ['an empty catalogue version', (doc) => (doc.pathology_catalog.version = ''), 'refused'],
  ['max_findings 0', (doc) => (doc.pathology_catalog.max_findings = 0), 'refused'],
  [
    'an empty validation message',
    (doc) => (doc.pathology_catalog.validation_messages.description_required = ''),
    'refused',
  ],
  ['an unknown field input', (doc) => (fieldOf(doc, 'bcf').input = 'slider'), 'refused'],
  ['an unknown capture policy', (doc) => (fieldOf(doc, 'bcf').capture_policy = 'auto'), 'refused'],
  [
    'integer bounds of three',
    (doc) => (fieldOf(doc, 'ga_weeks_extracted').integer_bounds = [4, 45, 1]),
    'refused',
  ],
  [
    'fractional integer bounds',
    (doc) => (fieldOf(doc, 'ga_weeks_extracted').integer_bounds = [4, 45.5]),
    'refused',
  ],
  ['a fractional default_value', (doc) => (fieldOf(doc, 'numero_fetos').default_value = 1.5), 'refused'],
  ['negative fraction digits', (doc) => (fieldOf(doc, 'bpd').max_fraction_digits = -1), 'refused'],
  [
    'visible_when not a list',
    (doc) => (fieldOf(doc, 'gemelar_corionicidade').visible_when = { op: 'present' }),
    'refused',
  ],
  ['a field without unit', (doc) => delete fieldOf(doc, 'bcf').unit, 'refused'],
  ['an option without label', (doc) => delete fieldOf(doc, 'dating_source').options[0].label, 'refused'],
  [
    'an empty technical-indication label',
    (doc) => (doc.reports[0].technical_indication.label = ''),
    'refused',
  ],
  ['a report without window_label', (doc) => delete doc.reports[0].window_label, 'refused'],
  ['a default reference that is not a text', (doc) => (doc.default_references.crl = 1), 'refused'],
  ['exam_technical without help', (doc) => delete doc.exam_technical.transducer_help, 'refused'],
  ['no schema_version', (doc) => delete doc.schema_version, 'refused'],
];

describe('report-schema document check', () => {
  it.each(cases)('%s → %s', (_label, mutate, outcome) => {
    const doc = rawFixture();
    mutate(doc);
    expect(ReportSchemaDocument.safeParse(doc).success).toBe(outcome === 'accepted');
  });

  it('keeps extra keys of open records and fills clinical_defaults', () => {
    const doc = rawFixture();
    doc.reports[0].ordering = 3;
    delete doc.reports[1].clinical_defaults;
    const checked = ReportSchemaDocument.parse(doc);
    expect(checked.reports[0]).toMatchObject({ ordering: 3 });
    expect(checked.reports[1]?.clinical_defaults).toEqual({});
  });
});

describe('get_report_schema', () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
  });
  afterEach(() => shell.uninstall());

  it('accepts a well-formed document from either source', async () => {
    shell.answer('get_report_schema', () => ({ schema: rawFixture(), source: 'bundle' }));
    const reply = await getReportSchema();
    expect(reply.source).toBe('bundle');
    expect(reply.schema.reports.map((report) => report.report_kind)).toEqual([
      'ecocardiograma_fetal',
      'morfologico2_tri',
      'tireoide',
    ]);
  });

  it('refuses the whole reply for one broken template or an unknown source', async () => {
    const broken = rawFixture();
    broken.pathology_catalog.templates[3].report_kinds = [];
    shell.answer('get_report_schema', () => ({ schema: broken, source: 'network' }));
    await expect(getReportSchema()).rejects.toMatchObject({ code: 'invalid_server_response' });
    shell.answer('get_report_schema', () => ({ schema: rawFixture(), source: 'cache' }));
    await expect(getReportSchema()).rejects.toMatchObject({ code: 'invalid_server_response' });
  });
});
