import { describe, expect, it } from 'vitest';
import type { Field } from '$lib/schema/document';
import { compiledSchema } from '../../../test/compiledSchema';
import {
  formatCents,
  gestationalAgeText,
  optionLabel,
  premisesText,
  technicalSummaryRows,
} from './summaryText';

const schema = compiledSchema();

// Intl writes a no-break space between the symbol and the amount.
const reais = (text: string) => text.replace(' ', '\u00a0');

describe('formatCents', () => {
  it.each([
    [null, '—'],
    [undefined, '—'],
    [0, reais('R$ 0,00')],
    [5, reais('R$ 0,05')],
    [12345, reais('R$ 123,45')],
    [123456789, reais('R$ 1.234.567,89')],
    [-500, reais('-R$ 5,00')],
  ])('%j → %j', (cents, text) => {
    expect(formatCents(cents)).toBe(text);
  });
});

describe('gestationalAgeText', () => {
  it.each([
    [{ ga_weeks_extracted: 32, ga_days_extracted: 1 }, '32 semanas e 1 dia'],
    [{ ga_weeks_extracted: 1, ga_days_extracted: 0 }, '1 semana e 0 dias'],
    [{ ga_weeks_extracted: 12, ga_days_extracted: 6 }, '12 semanas e 6 dias'],
    [{ ga_weeks_extracted: 12 }, '—'],
    [{ ga_weeks_extracted: 12, ga_days_extracted: null }, '—'],
    [{ ga_weeks_extracted: 12.5, ga_days_extracted: 1 }, '—'],
    [{ ga_weeks_extracted: '12', ga_days_extracted: 1 }, '—'],
    [{}, '—'],
  ])('%j → %j', (values, text) => {
    expect(gestationalAgeText(values)).toBe(text);
  });
});

const options: Pick<Field, 'input' | 'options'> = {
  input: 'options',
  options: [
    { value: 'present', label: 'Presente' },
    { value: 'absent', label: 'Ausente' },
  ],
};

describe('optionLabel', () => {
  it.each([
    [options, 'present', 'Presente'],
    [options, 'unknown', 'unknown'],
    [options, 3, '3'],
    [{ input: 'integer', options: [] }, 3, '3'],
    [{ input: 'text', options: options.options }, 'present', 'present'],
    [undefined, true, 'true'],
    [undefined, null, 'Sem dado'],
  ] as const)('%j with %j → %j', (field, value, text) => {
    expect(optionLabel(field as Pick<Field, 'input' | 'options'>, value)).toBe(text);
  });
});

describe('premisesText', () => {
  it('labels each premise by its field, else its key, and each value by its option', () => {
    const fields = new Map<string, Field>([
      ['status', { ...(schema.fields[0] as Field), key: 'status', label: 'Situação', ...options }],
      ['blank', { ...(schema.fields[0] as Field), key: 'blank', label: '', input: 'integer', options: [] }],
    ]);
    const derived = {
      premises: [
        { field: 'status', value: 'absent' },
        { field: 'blank', value: 4 },
        { field: 'not_in_schema', value: [1, 2] },
      ],
    };
    expect(premisesText(derived, fields)).toBe('Situação = Ausente; blank = 4; not_in_schema = 1 · 2');
    expect(premisesText({ premises: [] }, fields)).toBe('');
  });
});

describe('technicalSummaryRows', () => {
  const report = {
    technical_indication: {
      visible: true,
      required: false,
      label: 'Indicação',
      help: '',
      default_value: null,
      options: [
        { value: 'routine', label: 'Rotina' },
        { value: 'other', label: 'Outra' },
      ],
    },
  };
  const technique = {
    exam_technical: {
      routes: [{ value: 'transabdominal', label: 'Transabdominal' }],
      transducers: [
        { value: 'convexo', label: 'Convexo' },
        { value: 'linear', label: 'Linear' },
      ],
      transducer_help: '',
    },
  };
  const equipment = [{ id: 'e1', display_name: 'Voluson E8' }];

  it.each([
    [
      'every row',
      {
        indication: 'routine',
        route: ['transabdominal'],
        transducer: ['convexo', 'linear'],
        equipment_id: 'e1',
      },
      ' Sem alterações. ',
      [
        ['Indicação', 'Rotina'],
        ['Via', 'Transabdominal'],
        ['Transdutor', 'Convexo · Linear'],
        ['Equipamento', 'Voluson E8'],
        ['Conclusão', 'Sem alterações.'],
      ],
    ],
    [
      'other with its text',
      { indication: 'other', indication_other: '  Dor pélvica ' },
      null,
      [['Indicação', 'Dor pélvica']],
    ],
    [
      'other with a blank text',
      { indication: 'other', indication_other: '  ' },
      null,
      [['Indicação', 'Outra']],
    ],
    [
      'an unknown indication and unknown values',
      { indication: 'xyz', route: ['oral'], transducer: [] },
      null,
      [
        ['Indicação', 'xyz'],
        ['Via', 'oral'],
      ],
    ],
    [
      'a blank indication, an unknown equipment, a blank conclusion',
      { indication: ' ', equipment_id: 'e9' },
      '  ',
      [],
    ],
    ['no technique at all', null, null, []],
  ])('%s', (_, technical, conclusion, rows) => {
    expect(technicalSummaryRows(technical, report, technique, equipment, conclusion)).toEqual(
      rows.map(([label, value]) => ({ label, value })),
    );
  });
});
