import { describe, expect, it } from 'vitest';
import type { Field } from '$lib/schema/document';
import { fieldIndex } from '$lib/schema/reports';
import { compiledSchema } from '../../../../test/compiledSchema';
import { formatDecimal, inputText, parseDecimal, parseWholeNumber, readNumericText } from './numbers';

const fields = fieldIndex(compiledSchema());

function field(key: string): Field {
  const found = fields.get(key);
  if (found === undefined) throw new Error(`no field ${key}`);
  return found;
}

/** A decimal field of the compiled-in kind, with the digits and scale a case needs. */
function decimal(overrides: Partial<Field>): Field {
  return { ...field('bpd'), ...overrides };
}

const NOT_NUMBER = { invalid: 'Use somente um valor numérico válido.' };

describe('parseDecimal', () => {
  it.each<[string, string, Field, unknown]>([
    // bpd: millimetres, 2 digits kept and typed
    ['a whole number', '45', field('bpd'), { value: 45 }],
    ['the decimal comma', '45,2', field('bpd'), { value: 45.2 }],
    ['a decimal point', '45.25', field('bpd'), { value: 45.25 }],
    ['a negative number', '-3,5', field('bpd'), { value: -3.5 }],
    ['one digit too many', '45,257', field('bpd'), { invalid: 'Use no máximo 2 casas decimais.' }],
    ['a second comma', '4,5,6', field('bpd'), NOT_NUMBER],
    ['thousands grouping', '1.234,5', field('bpd'), NOT_NUMBER],
    ['letters', '4a', field('bpd'), NOT_NUMBER],
    ['no digit before the comma', ',5', field('bpd'), NOT_NUMBER],
    ['a number too large to be finite', `1${'0'.repeat(400)}`, field('bpd'), NOT_NUMBER],
    ['a number of about 300 digits, too large to round', '9'.repeat(307), field('bpd'), NOT_NUMBER],
    [
      'the same with a fraction, typed in a scaled field',
      `${'9'.repeat(307)},5`,
      field('mbv_mm'),
      NOT_NUMBER,
    ],
    // mbv_mm: typed in centimetres with 2 digits, stored in millimetres with 1
    ['centimetres to millimetres', '5,25', field('mbv_mm'), { value: 52.5 }],
    [
      'the display digits, not the stored ones, limit typing',
      '5,257',
      field('mbv_mm'),
      { invalid: 'Use no máximo 2 casas decimais.' },
    ],
    ['a scaled value stored without float noise', '0,07', field('mbv_mm'), { value: 0.7 }],
    ['ila rounds to the stored digit', '12,34', field('ila'), { value: 123.4 }],
    // one digit, and none
    ['one digit allowed', '12,35', field('acm_psv'), { invalid: 'Use no máximo 1 casa decimal.' }],
    ['one digit given', '12,3', field('acm_psv'), { value: 12.3 }],
    ['no digit allowed', '1,5', field('bcf'), { invalid: 'Use um número inteiro, sem casas decimais.' }],
    ['no digit allowed, a whole number', '142', field('bcf'), { value: 142 }],
    // no digits declared: any number of digits typed, six kept
    [
      'no limit declared',
      '1,23456789',
      decimal({ max_fraction_digits: null, display_fraction_digits: null }),
      { value: 1.234568 },
    ],
    // rounding on the decimal text: 1.005 is 1.00499… in binary and must still round up
    [
      'half rounds away from zero',
      '1,005',
      decimal({ display_scale: 1, display_fraction_digits: 3, max_fraction_digits: 2 }),
      { value: 1.01 },
    ],
    [
      'negative half',
      '-1,005',
      decimal({ display_scale: 1, display_fraction_digits: 3, max_fraction_digits: 2 }),
      { value: -1.01 },
    ],
    [
      'more than 20 stored digits are capped',
      '0,5',
      decimal({ max_fraction_digits: 30, display_fraction_digits: null }),
      { value: 0.5 },
    ],
  ])('%s: %j', (_case, text, target, expected) => {
    expect(parseDecimal(text, target)).toEqual(expected);
  });
});

describe('formatDecimal', () => {
  it.each<[string, Field, number, string]>([
    ['millimetres show at least two digits', field('bpd'), 45, '45,00'],
    ['millimetres round to their digits', field('bpd'), 45.256, '45,26'],
    ['no thousands grouping', field('bpd'), 1234.5, '1234,50'],
    ['a value that rounds to zero has no minus sign', field('bpd'), -0.001, '0,00'],
    ['millimetres shown in centimetres', field('mbv_mm'), 52.5, '5,25'],
    ['centimetres show no trailing zeros', field('mbv_mm'), 50, '5'],
    ['one digit, not millimetres', field('acm_psv'), 12, '12'],
    ['one digit kept', field('acm_psv'), 12.34, '12,3'],
    ['no digits', field('bcf'), 141.6, '142'],
    [
      'six digits when none are declared',
      decimal({ max_fraction_digits: null, display_fraction_digits: null, unit: 'cm' }),
      1.23456789,
      '1,234568',
    ],
    ['digits are capped at 20', decimal({ display_fraction_digits: 25, unit: 'cm' }), 0.5, '0,5'],
    [
      'fractional digit counts are truncated',
      decimal({ display_fraction_digits: 1.9 as number, unit: 'cm' }),
      0.25,
      '0,3',
    ],
  ])('%s', (_case, target, value, text) => {
    expect(formatDecimal(target, value)).toBe(text);
  });

  it('gives back what parseDecimal stored, for every decimal field of the compiled-in schema', () => {
    const decimals = [...fields.values()].filter((candidate) => candidate.input === 'decimal');
    expect(decimals.length).toBeGreaterThan(0);
    for (const target of decimals) {
      const typed = formatDecimal(target, 52.5);
      const parsed = parseDecimal(typed, target);
      expect(parsed, target.key).toHaveProperty('value');
      if ('value' in parsed) expect(formatDecimal(target, parsed.value), target.key).toBe(typed);
    }
  });
});

describe('numeric text of a clinical field', () => {
  it.each<[string, string, Field, unknown]>([
    ['blank is no value', '', field('bpd'), { value: null }],
    ['spaces are no value', '   ', field('numero_fetos'), { value: null }],
    ['a no-break space alone is no value', '\u00a0', field('bpd'), { value: null }],
    ['spaces around a number', ' 45,2\u00a0', field('bpd'), { value: 45.2 }],
    ['the field’s own unit', '45,2 mm', field('bpd'), { value: 45.2 }],
    ['the shown unit of a scaled field', '5,25 cm', field('mbv_mm'), { value: 52.5 }],
    ['the stored unit of a scaled field is not its shown one', '52,5 mm', field('mbv_mm'), NOT_NUMBER],
    ['another unit', '45,2 cm', field('bpd'), NOT_NUMBER],
    ['a unit alone', 'mm', field('bpd'), NOT_NUMBER],
    [
      'a unit with no number is incomplete when the number ends in a comma',
      '45, mm',
      field('bpd'),
      { invalid: 'Complete o valor numérico.' },
    ],
    ['white space inside the number', '45 ,2', field('bpd'), NOT_NUMBER],
    ['a minus sign alone is incomplete', '-', field('bpd'), { invalid: 'Complete o valor numérico.' }],
    ['a trailing comma is incomplete', '12,', field('bpd'), { invalid: 'Complete o valor numérico.' }],
    [
      'a trailing point is incomplete',
      '12.',
      field('numero_fetos'),
      { invalid: 'Complete o valor numérico.' },
    ],
    ['a decimal goes through parseDecimal', '5,25', field('mbv_mm'), { value: 52.5 }],
    ['an integer', '2', field('numero_fetos'), { value: 2 }],
    ['a negative integer', '-2', field('numero_fetos'), { value: -2 }],
    ['an integer with a fraction', '1,5', field('numero_fetos'), NOT_NUMBER],
    ['an integer beyond exact numbers', '12345678901234567890', field('numero_fetos'), NOT_NUMBER],
    ['within the bounds', '3', field('placenta_grannum'), { value: 3 }],
    ['above the bounds', '4', field('placenta_grannum'), { invalid: 'Informe um valor entre 0 e 3.' }],
    ['below the bounds', '-1', field('placenta_grannum'), { invalid: 'Informe um valor entre 0 e 3.' }],
  ])('%s: %j', (_case, text, target, expected) => {
    expect(readNumericText(text, target)).toEqual(expected);
  });
});

describe('an input of the gestational-age pair', () => {
  const NOT_WHOLE = { invalid: 'Use somente um número inteiro válido.' };
  it.each<[string, string, unknown]>([
    ['40', 'ga_weeks_extracted', { value: 40 }],
    ['46', 'ga_weeks_extracted', { invalid: 'Informe um valor entre 4 e 45.' }],
    ['3', 'ga_weeks_extracted', { invalid: 'Informe um valor entre 4 e 45.' }],
    ['4.5', 'ga_weeks_extracted', NOT_WHOLE],
    ['4,', 'ga_weeks_extracted', NOT_WHOLE],
    ['-', 'ga_days_extracted', NOT_WHOLE],
    ['99999999999999999', 'ga_days_extracted', NOT_WHOLE],
    ['7', 'ga_days_extracted', { invalid: 'Informe um valor entre 0 e 6.' }],
    ['0', 'ga_days_extracted', { value: 0 }],
  ])('%j in %s', (text, key, expected) => {
    expect(parseWholeNumber(text, field(key))).toEqual(expected);
  });
});

describe('the text of an input that is not being edited', () => {
  it.each<[string, string, unknown, string]>([
    ['no value', 'bpd', undefined, ''],
    ['a placeholder text counts as no value', 'bpd', ' NULL ', ''],
    ['a decimal', 'mbv_mm', 52.5, '5,25'],
    ['an integer', 'numero_fetos', 2, '2'],
    ['a read text in a number field stands as it is', 'bpd', '45 mm', '45 mm'],
    ['an object is shown as data, not "[object Object]"', 'observacoes', { a: 1 }, '{"a":1}'],
  ])('%s', (_case, key, value, text) => {
    expect(inputText(field(key), value)).toBe(text);
  });
});
