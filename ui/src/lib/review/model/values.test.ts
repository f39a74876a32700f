import { describe, expect, it } from 'vitest';
import {
  BIRTHDATE_MISMATCH_WARNING,
  comparePatientIdentity,
  CPF_MISMATCH_WARNING,
  nameMismatchWarning,
} from './identity';
import {
  applyDerivedValues,
  changedKeys,
  defaultGestationalAge,
  diffExtracted,
  setExtractedValue,
  syncContextFromExtracted,
  todayInSaoPaulo,
  trimOrNull,
} from './values';

const derived = (field: string, value: NonNullable<unknown> | null) => ({
  rule_id: 'r',
  field,
  value,
  premises: [],
  source_id: 's',
  rationale: 'Regra.',
});

describe('clinical values', () => {
  it.each<[string, Record<string, unknown>, string, unknown, Record<string, unknown>]>([
    ['sets a value', {}, 'crl', 45, { crl: 45 }],
    ['removes the key for a blank text', { crl: 45 }, 'crl', ' NULL ', {}],
    ['removes the key for null', { crl: 45 }, 'crl', null, {}],
    ['keeps false and zero', {}, 'flag', false, { flag: false }],
    [
      'drops the typed age when dated by a previous ultrasound',
      { ga_weeks_extracted: 12, ga_days_extracted: 1, dating_ultrasound_ga_weeks: 8 },
      'dating_source',
      'previous_ultrasound',
      { dating_source: 'previous_ultrasound', dating_ultrasound_ga_weeks: 8 },
    ],
    [
      'drops the previous exam’s data when the age is informed',
      {
        ga_weeks_extracted: 12,
        dating_ultrasound_date_iso: '2025-01-01',
        dating_ultrasound_ga_weeks: 8,
        dating_ultrasound_ga_days: 2,
      },
      'dating_source',
      'informed',
      { ga_weeks_extracted: 12, dating_source: 'informed' },
    ],
  ])('setExtractedValue %s', (_name, values, key, value, expected) => {
    const before = structuredClone(values);
    expect(setExtractedValue(values, key, value)).toEqual(expected);
    expect(values).toEqual(before);
  });

  it('mirrors identity and dating keys into the context and removes the ones without a value', () => {
    const context = {
      report_kind: 'x',
      patient_name: 'Antiga',
      ga_weeks: 9,
      lmp_iso: '2025-01-01',
      other: 1,
    };
    expect(
      syncContextFromExtracted(context, {
        patient_name_extracted: 'Ana',
        ga_weeks_extracted: 12,
        lmp_iso_extracted: '  ',
      }),
    ).toEqual({ report_kind: 'x', patient_name: 'Ana', ga_weeks: 12, other: 1 });
  });

  it('compares maps by content, not by key order', () => {
    expect(changedKeys({ a: { x: 1, y: 2 }, b: 1 }, { b: 1, a: { y: 2, x: 1 } })).toEqual([]);
    expect(changedKeys({ a: 1, b: [1] }, { b: [1, 2], c: null })).toEqual(['a', 'b', 'c']);
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>, Record<string, unknown>]>([
    ['keeps only what changed', { crl: 45, bcf: 150 }, { crl: 45, bcf: 140 }, { bcf: 150 }],
    ['keeps new keys', { crl: 45 }, {}, { crl: 45 }],
    [
      'gives the whole reading when another document was read',
      { crl: 45, source_document_body: 'Novo' },
      { crl: 45, source_document_body: 'Antigo' },
      { crl: 45, source_document_body: 'Novo' },
    ],
    [
      'ignores an unchanged document body',
      { crl: 46, source_document_body: 'A' },
      { crl: 45, source_document_body: 'A' },
      { crl: 46 },
    ],
    [
      'ignores a document body that went null',
      { crl: 45, source_document_body: null },
      { crl: 45, source_document_body: 'A' },
      { source_document_body: null },
    ],
  ])('diffExtracted %s', (_name, reading, previous, expected) => {
    expect(diffExtracted(reading, previous)).toEqual(expected);
  });

  it('fills only empty fields from derived values, and only with a value', () => {
    const values = { placenta_grau: 'II', liquido: ' ' };
    expect(
      applyDerivedValues(values, [
        derived('placenta_grau', 'III'),
        derived('liquido', 'normal'),
        derived('sexo', null),
        derived('apresentacao', 'cefalica'),
        derived('apresentacao', 'pelvica'),
      ]),
    ).toEqual({ placenta_grau: 'II', liquido: 'normal', apresentacao: 'cefalica' });
    expect(values).toEqual({ placenta_grau: 'II', liquido: ' ' });
  });

  // The new review's seed and every later reading take the gestational age by this one rule.
  it.each<[string, Record<string, unknown>, Record<string, unknown>, Record<string, unknown>]>([
    ['fills both halves', {}, { ga_weeks: 12, ga_days: 3 }, { ga_weeks_extracted: 12, ga_days_extracted: 3 }],
    [
      'keeps typed weeks and leaves the days',
      { ga_weeks_extracted: 11 },
      { ga_weeks: 12, ga_days: 3 },
      { ga_weeks_extracted: 11 },
    ],
    ['keeps typed days', { ga_days_extracted: 0 }, { ga_weeks: 12, ga_days: 3 }, { ga_days_extracted: 0 }],
    [
      'fills over a blank text',
      { ga_weeks_extracted: ' ' },
      { ga_weeks: 12, ga_days: 0 },
      { ga_weeks_extracted: 12, ga_days_extracted: 0 },
    ],
    ['takes no half alone', {}, { ga_weeks: 12 }, {}],
    ['takes no fraction', {}, { ga_weeks: 12.5, ga_days: 3 }, {}],
    ['takes no text', {}, { ga_weeks: '12', ga_days: '3' }, {}],
  ])('defaultGestationalAge %s', (_name, values, context, expected) => {
    const filled = { ...values };
    const defaulted = new Set<string>();
    defaultGestationalAge(filled, context, defaulted);
    expect(filled).toEqual(expected);
    // Either both halves are taken, and defaulted, or nothing is.
    const taken = JSON.stringify(expected) !== JSON.stringify(values);
    expect([...defaulted].sort()).toEqual(taken ? ['ga_days_extracted', 'ga_weeks_extracted'] : []);
  });

  it.each([
    ['  texto ', 'texto'],
    [' \n ', null],
    [null, null],
    [12, null],
  ])('trimOrNull(%j) is %j', (input, expected) => {
    expect(trimOrNull(input)).toBe(expected);
  });

  it.each([
    ['2026-01-01T02:59:00Z', '2025-12-31'],
    ['2026-01-01T03:00:00Z', '2026-01-01'],
    ['0999-06-15T12:00:00Z', '0999-06-15'],
  ])('todayInSaoPaulo at %s is %s', (instant, expected) => {
    expect(todayInSaoPaulo(new Date(instant))).toBe(expected);
  });
});

describe('comparePatientIdentity', () => {
  const patient = { full_name: 'Jos\u00e9  da Silva', cpf: '52998224725', birthdate: '1990-05-01' };

  it.each<[string, Record<string, unknown>, typeof patient, string[]]>([
    // "José" written with the precomposed é must match a read "Jose".
    [
      'a name that differs only by accents, case and spacing',
      { patient_name_extracted: ' JOSE DA  SILVA ' },
      patient,
      [],
    ],
    [
      'a decomposed accent against a precomposed one',
      { patient_name_extracted: 'Jose\u0301 da Silva' },
      patient,
      [],
    ],
    [
      'another name',
      { patient_name_extracted: ' Joana da Silva ' },
      patient,
      [nameMismatchWarning('Joana da Silva')],
    ],
    ['a CPF written with punctuation', { patient_cpf_extracted: '529.982.247-25' }, patient, []],
    ['another CPF', { patient_cpf_extracted: '111.444.777-35' }, patient, [CPF_MISMATCH_WARNING]],
    [
      'a CPF read for a patient without one',
      { patient_cpf_extracted: '11144477735' },
      { ...patient, cpf: null as unknown as string },
      [CPF_MISMATCH_WARNING],
    ],
    [
      'a birth date with a time part',
      { patient_birthdate_iso_extracted: '1990-05-01T00:00:00' },
      patient,
      [],
    ],
    [
      'another birth date',
      { patient_birthdate_iso_extracted: '1990-05-02' },
      patient,
      [BIRTHDATE_MISMATCH_WARNING],
    ],
    [
      'blank or missing read values',
      { patient_name_extracted: '  ', patient_cpf_extracted: null },
      patient,
      [],
    ],
  ])('%s', (_name, read, who, expected) => {
    expect(comparePatientIdentity(read, who)).toEqual(expected);
  });

  it('words the name warning with the read name', () => {
    expect(nameMismatchWarning('Joana')).toBe(
      'A planilha parece trazer o nome “Joana”, diferente da paciente selecionada.',
    );
  });
});
