import { describe, expect, it } from 'vitest';
import type { WorksheetResult } from '$lib/host/records/worksheet';
import { compiledSchema, MARIA } from '../../../test/compiledSchema';
import { clinicRecord } from '../../../test/profiles';
import { PLACEHOLDER_PATIENT, PLACEHOLDER_PATIENT_ID } from './constants';
import { buildGenerateInput } from './generateInput';
import { mergeWorksheetReading } from './merge';
import { asDocumentReview, buildInitialDraft, UnknownReportKindError } from './seed';

const schema = compiledSchema();
const TODAY = '2026-03-10';
const REPORT_ID = '9b2f6c1e-1a2b-4c3d-8e4f-a1b2c3d4e5f6';

const clinic = clinicRecord({ label: 'Centro', is_active: false });

describe('buildInitialDraft', () => {
  it('seeds a new first-trimester report with the kind’s presets, the day and the saved reference', () => {
    const seed = buildInitialDraft(
      schema,
      'obstetrico1_tri',
      PLACEHOLDER_PATIENT,
      // biometry is not a reference of this kind and must be ignored.
      { crl: 'robinson1975', biometry: 'equipment_hadlock1984' },
      null,
      null,
      TODAY,
    );
    expect(seed).toEqual({
      reportKind: 'obstetrico1_tri',
      patient: PLACEHOLDER_PATIENT,
      context: {
        report_kind: 'obstetrico1_tri',
        patient_id: PLACEHOLDER_PATIENT_ID,
        technical: {
          indication: 'dating_and_viability',
          indication_other: null,
          route: ['transabdominal'],
          transducer: ['convexo'],
        },
        references: { crl: 'robinson1975' },
        exam_date_iso: TODAY,
      },
      extracted: {
        atividade_cardiaca_status: 'present',
        ccn_status: 'present',
        dating_source: 'informed',
        saco_gestacional_status: 'present',
        vesicula_vitelina_status: 'present',
        exam_date_iso_extracted: TODAY,
      },
      extractedOriginal: {},
      extractionProof: null,
      fmf: null,
      extractionNotices: [],
      defaultedKeys: [
        'atividade_cardiaca_status',
        'ccn_status',
        'dating_source',
        'exam_date_iso_extracted',
        'saco_gestacional_status',
        'vesicula_vitelina_status',
      ],
      unexpectedOriginalKeys: [],
      patientIdentityWarnings: [],
      derivedValues: [],
      rectification: null,
      conclusionOverride: null,
      restoredClinic: null,
      attachments: [],
      requiresGestationalContext: true,
    });
    expect(Object.isFrozen(seed.extracted) && Object.isFrozen(seed.context.technical)).toBe(true);
    // The presets are copies: the schema's own defaults stay as they were.
    expect(
      schema.reports.find((r) => r.report_kind === 'obstetrico1_tri')?.clinical_defaults,
    ).not.toHaveProperty('exam_date_iso_extracted');
  });

  it('fills the identity of a real patient, without a CPF key when she has none', () => {
    const patient = { ...MARIA, cpf: null };
    const seed = buildInitialDraft(schema, 'tireoide', patient, {}, null, null, TODAY);
    expect(seed.extracted).toEqual({
      tireoide_parenquima_status: 'normal',
      tireoide_nodulos_status: 'absent',
      patient_name_extracted: 'Maria José Souza',
      patient_birthdate_iso_extracted: '1990-05-01',
      exam_date_iso_extracted: TODAY,
    });
    expect(seed.context).toEqual({
      report_kind: 'tireoide',
      patient_id: MARIA.id,
      technical: {
        indication: 'thyroid_assessment',
        indication_other: null,
        route: [],
        transducer: ['linear'],
      },
      references: {},
      patient_name: 'Maria José Souza',
      patient_birthdate_iso: '1990-05-01',
      exam_date_iso: TODAY,
    });
    expect(seed.requiresGestationalContext).toBe(false);
  });

  it('reopens an issued report from its stored values and context, keeping only the kind’s fields', () => {
    const seed = buildInitialDraft(
      schema,
      'obstetrico1_tri',
      MARIA,
      { crl: 'robinson1975' },
      { reportID: REPORT_ID, reportKind: 'obstetrico1_tri', kind: null },
      {
        context: {
          report_kind: 'obstetrico1_tri',
          patient_id: 'stale-id',
          technical: {
            indication: 'other',
            indication_other: 'Sangramento',
            route: [],
            transducer: ['convexo'],
          },
          references: { crl: 'intergrowth2014' },
          exam_date_iso: '2026-01-05',
          lmp_iso: '2025-10-20',
          ga_weeks: 10,
          ga_days: 2,
          patient_cpf: '11144477735',
          physician_findings: [{ description: 'Achado.' }],
        },
        extracted: {
          crl: 45.2,
          observacoes: '  null ',
          tn_mm: 1.1,
          patient_name_extracted: 'Nome antigo',
          dating_source: 'previous_ultrasound',
          dating_ultrasound_date_iso: '2025-12-01',
        },
        conclusionOverride: 'Gestação tópica.',
        clinic,
      },
      TODAY,
    );
    expect(seed.extracted).toEqual({
      crl: 45.2,
      dating_source: 'previous_ultrasound',
      dating_ultrasound_date_iso: '2025-12-01',
      patient_name_extracted: 'Maria José Souza',
      patient_birthdate_iso_extracted: '1990-05-01',
      patient_cpf_extracted: '52998224725',
      exam_date_iso_extracted: '2026-01-05',
      lmp_iso_extracted: '2025-10-20',
    });
    // Dated by a previous ultrasound: the stored age goes from values and context alike.
    expect(seed.context).toEqual({
      report_kind: 'obstetrico1_tri',
      patient_id: MARIA.id,
      technical: { indication: 'other', indication_other: 'Sangramento', route: [], transducer: ['convexo'] },
      references: { crl: 'intergrowth2014' },
      exam_date_iso: '2026-01-05',
      lmp_iso: '2025-10-20',
      patient_name: 'Maria José Souza',
      patient_birthdate_iso: '1990-05-01',
      patient_cpf: '52998224725',
      physician_findings: [{ description: 'Achado.' }],
    });
    expect(seed).toMatchObject({
      defaultedKeys: [],
      rectification: { reportID: REPORT_ID, reportKind: 'obstetrico1_tri', kind: null },
      conclusionOverride: 'Gestação tópica.',
      restoredClinic: clinic,
    });
  });

  it('fails for a kind the catalogue does not hold', () => {
    expect(() => buildInitialDraft(schema, 'ressonancia', PLACEHOLDER_PATIENT)).toThrow(
      UnknownReportKindError,
    );
  });

  it('opens a new report as a document review, with the style guide only when one is known', () => {
    const seed = buildInitialDraft(schema, 'mamas', PLACEHOLDER_PATIENT, {}, null, null, TODAY);
    expect(asDocumentReview(seed, '{"training_version":1}').context).toMatchObject({
      document_body: '',
      style_guide: '{"training_version":1}',
    });
    const plain = asDocumentReview(seed, undefined).context;
    expect(plain.document_body).toBe('');
    expect(plain).not.toHaveProperty('style_guide');
    expect(seed.context).not.toHaveProperty('document_body');
  });
});

describe('mergeWorksheetReading', () => {
  const seed = buildInitialDraft(schema, 'obstetrico1_tri', PLACEHOLDER_PATIENT, {}, null, null, TODAY);
  const reading: WorksheetResult = {
    context: { report_kind: 'obstetrico1_tri', ga_weeks: 12, ga_days: 3, computed: true },
    extracted: {
      crl: 41.5,
      gs_mean_mm: 30.2,
      bcf: 150,
      atividade_cardiaca_status: 'absent',
      exam_date_iso_extracted: '2026-03-09',
      numero_fetos: null,
      dating_source: 'previous_ultrasound',
      patient_name_extracted: 'MARIA JOSE SOUZA',
      patient_birthdate_iso_extracted: '1980-01-01',
      patient_cpf_extracted: null,
      measurements_original_text: 'CCN 41,5 mm',
      tireoide_nodulos_status: 'absent',
    },
    extraction_proof: '  proof-1  ',
    extraction_notices: [{ kind: 'rounded', field: 'crl', message: 'Arredondado.' }],
    fmf: { crl_percentile: 50 },
    calculation_status: { code: 'ready' },
    derived_values: [],
  };

  it('keeps what the physician typed or cleared and presets the reading does not give, and takes the rest from the reading', () => {
    const merged = mergeWorksheetReading(
      {
        context: { ...seed.context, document_body: 'Texto' },
        extracted: { ...seed.extracted, crl: 40, patient_birthdate_iso_extracted: '1990-05-01' },
        defaultedKeys: seed.defaultedKeys,
        // bcf was typed and then cleared.
        authoredKeys: ['crl', 'bcf', 'patient_birthdate_iso_extracted'],
      },
      reading,
      schema,
      'obstetrico1_tri',
    );
    expect(merged).toEqual({
      extracted: {
        crl: 40,
        gs_mean_mm: 30.2,
        atividade_cardiaca_status: 'absent',
        exam_date_iso_extracted: '2026-03-09',
        ga_weeks_extracted: 12,
        ga_days_extracted: 3,
        ccn_status: 'present',
        dating_source: 'informed',
        saco_gestacional_status: 'present',
        vesicula_vitelina_status: 'present',
        patient_name_extracted: 'MARIA JOSE SOUZA',
        patient_birthdate_iso_extracted: '1990-05-01',
      },
      defaultedKeys: [
        'ccn_status',
        'dating_source',
        'ga_days_extracted',
        'ga_weeks_extracted',
        'saco_gestacional_status',
        'vesicula_vitelina_status',
      ],
      context: {
        ...seed.context,
        document_body: 'Texto',
        exam_date_iso: '2026-03-09',
        ga_weeks: 12,
        ga_days: 3,
        patient_name: 'MARIA JOSE SOUZA',
        patient_birthdate_iso: '1990-05-01',
      },
      displayContext: reading.context,
      extractedOriginal: {
        crl: 41.5,
        gs_mean_mm: 30.2,
        bcf: 150,
        atividade_cardiaca_status: 'absent',
        exam_date_iso_extracted: '2026-03-09',
        numero_fetos: null,
        patient_name_extracted: 'MARIA JOSE SOUZA',
        patient_birthdate_iso_extracted: '1980-01-01',
        patient_cpf_extracted: null,
        measurements_original_text: 'CCN 41,5 mm',
        tireoide_nodulos_status: 'absent',
      },
      extractionProof: 'proof-1',
      extractionNotices: reading.extraction_notices,
      unexpectedOriginalKeys: ['tireoide_nodulos_status'],
      patientIdentityWarnings: [],
      fmf: { crl_percentile: 50 },
      derivedValues: [],
    });
    expect(Object.isFrozen(merged.extractedOriginal)).toBe(true);
  });

  it('lets the reading give the age itself, and drops it when the physician dates by a previous ultrasound', () => {
    const withAge = {
      ...reading,
      extracted: { ...reading.extracted, ga_weeks_extracted: 11, ga_days_extracted: 6 },
    };
    const base = { context: seed.context, extracted: seed.extracted, defaultedKeys: seed.defaultedKeys };
    expect(
      mergeWorksheetReading({ ...base, authoredKeys: [] }, withAge, schema, 'obstetrico1_tri'),
    ).toMatchObject({
      extracted: { ga_weeks_extracted: 11, ga_days_extracted: 6 },
      defaultedKeys: expect.not.arrayContaining(['ga_weeks_extracted']),
    });
    const dated = mergeWorksheetReading(
      {
        ...base,
        extracted: { ...seed.extracted, dating_source: 'previous_ultrasound' },
        authoredKeys: ['dating_source'],
      },
      withAge,
      schema,
      'obstetrico1_tri',
    );
    expect(dated.extracted).not.toHaveProperty('ga_weeks_extracted');
    expect(dated.extracted).not.toHaveProperty('ga_days_extracted');
    expect(dated.defaultedKeys).not.toContain('ga_weeks_extracted');
  });
});

describe('buildGenerateInput', () => {
  const context = { report_kind: 'mamas', document_body: 'Laudo' };
  const extracted = { mama_d_status: 'normal' };
  const original = Object.freeze({ mama_d_status: 'normal', measurements_original_text: 'x' });
  const EMISSION = '7c9e6679-7425-40de-944b-e07fc1f90ae7';
  const rectification = {
    rectification: { reportID: REPORT_ID, reportKind: 'mamas', kind: 'adendo' as const },
  };

  it.each([
    [
      'a new report with a proof carries the reading',
      { rectification: null },
      'proof-1',
      {
        extracted_original: original,
        extraction_proof: 'proof-1',
        supersedes_report_id: null,
        rectification: null,
      },
    ],
    [
      'a new report without a proof carries neither',
      { rectification: null },
      '   ',
      { extracted_original: null, extraction_proof: null, supersedes_report_id: null, rectification: null },
    ],
    [
      'a rectification never carries the reading, and names what it supersedes',
      rectification,
      'proof-1',
      {
        extracted_original: null,
        extraction_proof: null,
        supersedes_report_id: REPORT_ID,
        rectification: 'adendo',
      },
    ],
  ])('%s', (_name, seed, proof, expected) => {
    const input = buildGenerateInput({
      seed,
      state: {
        context,
        extracted,
        conclusionOverride: '  Conclusão.  ',
        rectificationKind: 'adendo',
        extractedOriginal: original,
        extractionProof: proof,
        selectedClinicID: clinic.id,
      },
      emissionID: EMISSION,
    });
    expect(input).toEqual({
      emission_id: EMISSION,
      context,
      extracted,
      conclusion_override: 'Conclusão.',
      clinic_id: clinic.id,
      ...expected,
    });
    expect(input.context).not.toBe(context);
  });

  it('sends a blank conclusion as null', () => {
    expect(
      buildGenerateInput({
        seed: { rectification: null },
        state: {
          context,
          extracted,
          conclusionOverride: ' \n ',
          rectificationKind: null,
          extractedOriginal: {},
          extractionProof: null,
          selectedClinicID: null,
        },
        emissionID: EMISSION,
      }),
    ).toMatchObject({
      conclusion_override: null,
      clinic_id: null,
    });
  });
});
