import { describe, expect, it } from 'vitest';
import { BRAZILIAN_STATES, brazilianStateLabel, isBrazilianStateCode } from './brazilianStates';
import { formatCpf, isValidCpf } from './cpf';
import { formatIsoDateBr } from './isoDate';

describe('formatCpf', () => {
  it.each([
    ['', ''],
    ['12', '12'],
    ['123', '123'],
    ['1234', '123.4'],
    ['123456', '123.456'],
    ['1234567', '123.456.7'],
    ['123456789', '123.456.789'],
    ['1234567890', '123.456.789-0'],
    ['12345678901', '123.456.789-01'],
    ['123.456.789-0199', '123.456.789-01'],
    ['abc 529 982 247 25', '529.982.247-25'],
  ])('%j → %j', (typed, shown) => {
    expect(formatCpf(typed)).toBe(shown);
  });

  it('lets a separator be deleted: reformatting what remains does not bring it back', () => {
    expect(formatCpf('123.')).toBe('123');
    expect(formatCpf('123.456.789-')).toBe('123.456.789');
  });
});

describe('isValidCpf', () => {
  it.each([
    ['529.982.247-25', true],
    ['52998224725', true],
    ['111.444.777-35', true],
    ['529.982.247-24', false],
    ['529.982.247-15', false],
    ['111.111.111-11', false],
    ['000.000.000-00', false],
    ['5299822472', false],
    ['', false],
    // a remainder of 10 counts as check digit 0: first digit here, second digit below
    ['100.000.001-08', true],
    ['100.000.001-18', false],
    ['987.654.321-00', true],
    ['987.654.321-01', false],
    // only the first 11 digits count
    ['529982247250', true],
  ])('%j → %s', (cpf, valid) => {
    expect(isValidCpf(cpf)).toBe(valid);
  });
});

describe('formatIsoDateBr', () => {
  it.each([
    ['2024-02-29', '29/02/2024'],
    ['2024-02-29T10:00:00Z', '29/02/2024'],
    ['1990-12-01', '01/12/1990'],
    ['2023-02-29', 'Sem dado'],
    ['2024-04-31', 'Sem dado'],
    ['2024-00-10', 'Sem dado'],
    ['24-02-10', 'Sem dado'],
    [' 2024-02-10', 'Sem dado'],
    ['', 'Sem dado'],
  ])('%j → %j', (text, shown) => {
    expect(formatIsoDateBr(text)).toBe(shown);
  });

  it('uses the given fallback, also for values that are not texts', () => {
    expect(formatIsoDateBr('ontem', '')).toBe('');
    expect(formatIsoDateBr(null, '—')).toBe('—');
  });
});

describe('BRAZILIAN_STATES', () => {
  it('lists the 27 units in order, each shown as code — name', () => {
    expect(BRAZILIAN_STATES).toHaveLength(27);
    expect(BRAZILIAN_STATES.map((state) => state.code).join(' ')).toBe(
      'AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO',
    );
    expect(brazilianStateLabel(BRAZILIAN_STATES[0] as (typeof BRAZILIAN_STATES)[number])).toBe('AC — Acre');
    expect(BRAZILIAN_STATES.find((state) => state.code === 'SP')?.name).toBe('São Paulo');
    expect(isBrazilianStateCode('RJ')).toBe(true);
    expect(isBrazilianStateCode('rj')).toBe(false);
    expect(isBrazilianStateCode('XX')).toBe(false);
  });
});
