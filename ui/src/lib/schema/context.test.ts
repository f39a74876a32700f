import { describe, expect, it } from 'vitest';
import { fixtureSchema } from '../../test/schemaFixture';
import { buildReportContext } from './context';
import { applyNewReportDefaults } from './defaults';
import { findReport, manualOnlyKeys, ocrAllowedKeys, reportFieldKeys } from './reports';

const schema = fixtureSchema();
const patient = { id: '3f2504e0-4f89-41d3-9a0c-0305e82c3301' };

describe('buildReportContext', () => {
  it('starts from the kind’s technique and default references', () => {
    expect(buildReportContext(schema, 'morfologico2_tri', patient)).toEqual({
      report_kind: 'morfologico2_tri',
      patient_id: patient.id,
      technical: {
        indication: 'second_trimester_anatomy',
        indication_other: null,
        route: ['transabdominal'],
        transducer: ['convexo', 'volumetrico'],
      },
      references: { biometry: 'who2017', doppler: 'tavares2013' },
    });
  });

  it('prefers saved preferences for the kind’s own settings only', () => {
    const context = buildReportContext(schema, 'morfologico2_tri', patient, {
      biometry: 'equipment_hadlock1984',
      crl: 'robinson1975',
      doppler: '',
    });
    expect(context.references).toEqual({ biometry: 'equipment_hadlock1984', doppler: 'tavares2013' });
  });

  it('gives an empty references map to a kind without settings', () => {
    expect(buildReportContext(schema, 'tireoide', patient, { biometry: 'who2017' }).references).toEqual({});
  });

  it('carries no defaults for an unknown kind', () => {
    expect(buildReportContext(schema, 'desconhecido', patient)).toEqual({
      report_kind: 'desconhecido',
      patient_id: patient.id,
      technical: { indication: null, indication_other: null, route: [], transducer: [] },
      references: {},
    });
  });

  it('copies the technique lists, so editing the context leaves the schema alone', () => {
    const context = buildReportContext(schema, 'morfologico2_tri', patient);
    context.technical.transducer.push('linear');
    expect(findReport(schema, 'morfologico2_tri')?.technical_defaults.transducer).toEqual([
      'convexo',
      'volumetrico',
    ]);
  });
});

describe('new-report defaults', () => {
  const report = findReport(schema, 'morfologico2_tri');
  if (!report) throw new Error('fixture lacks morfologico2_tri');

  it('presets empty fields of the report’s groups, then the fields’ own defaults', () => {
    const { values, defaultedKeys } = applyNewReportDefaults(schema, report, { bpd: 45.2 });
    expect(values).toEqual({
      bpd: 45.2,
      dating_source: 'informed',
      liquido_amniotico_status: 'normal',
      osso_nasal_presente: { left: true, notes: ['visível'] },
      numero_fetos: 1,
    });
    expect(defaultedKeys).toEqual([
      'dating_source',
      'liquido_amniotico_status',
      'osso_nasal_presente',
      'numero_fetos',
    ]);
  });

  it('skips keys outside the report, defaults without a value, and fields that hold one', () => {
    const { values, defaultedKeys } = applyNewReportDefaults(schema, report, {
      dating_source: 'ultrasound',
      numero_fetos: 2,
      liquido_amniotico_status: ' null ',
    });
    expect(values).not.toHaveProperty('tireoide_nodulos_status');
    expect(values).not.toHaveProperty('bpd');
    expect(values.dating_source).toBe('ultrasound');
    expect(values.numero_fetos).toBe(2);
    expect(values.liquido_amniotico_status).toBe('normal');
    expect(defaultedKeys).not.toContain('dating_source');
  });

  it('deep-copies defaults', () => {
    const { values } = applyNewReportDefaults(schema, report, {});
    (values.osso_nasal_presente as { notes: string[] }).notes.push('editado');
    expect(report.clinical_defaults.osso_nasal_presente).toEqual({ left: true, notes: ['visível'] });
  });
});

describe('report fields and capture policy', () => {
  it('lists each field of the report’s groups once, in group order', () => {
    const report = findReport(schema, 'morfologico2_tri');
    expect(report && reportFieldKeys(schema, report)).toEqual([
      'exam_date_iso_extracted',
      'dating_source',
      'numero_fetos',
      'ga_weeks_extracted',
      'gemelar_corionicidade',
      'bpd',
      'bpd_unavailable_reason',
      'osso_nasal_presente',
      'mbv_mm',
      'liquido_amniotico_status',
    ]);
  });

  it('tells the fields a reading may fill from those only typed', () => {
    expect(ocrAllowedKeys(schema, ['bpd', 'dating_source', 'bpd_unavailable_reason', 'unknown'])).toEqual([
      'bpd',
    ]);
    expect(manualOnlyKeys(schema)).toEqual(
      new Set(['dating_source', 'bcf_unavailable_reason', 'bpd_unavailable_reason']),
    );
  });
});
