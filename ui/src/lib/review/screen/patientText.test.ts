import { describe, expect, it } from 'vitest';
import { typedBirthDate, typedCpf } from './patientInput';
import {
  ageText,
  cpfOrDefault,
  displayValue,
  firstNames,
  maskBrazilianDate,
  parseBrazilianDate,
} from './patientText';

describe('maskBrazilianDate', () => {
  it.each([
    ['', ''],
    ['1', '1'],
    ['12', '12'],
    ['123', '12/3'],
    ['1203', '12/03'],
    ['12031', '12/03/1'],
    ['12031990', '12/03/1990'],
    ['120319901', '12/03/1990'],
    ['12/03/', '12/03'],
    ['3/1/20', '31/20'],
    ['a1b2-0/3', '12/03'],
  ])('%j → %j', (typed, shown) => {
    expect(maskBrazilianDate(typed)).toBe(shown);
  });
});

describe('parseBrazilianDate', () => {
  it.each([
    ['12/03/1990', '1990-03-12'],
    ['29/02/2024', '2024-02-29'],
    ['29/02/2000', '2000-02-29'],
    ['29/02/1900', null],
    ['29/02/2023', null],
    ['31/02/2020', null],
    ['31/04/2020', null],
    ['31/12/2020', '2020-12-31'],
    ['00/01/2020', null],
    ['01/13/2020', null],
    ['1/03/1990', null],
    ['12/03/90', null],
    ['12-03-1990', null],
    [' 12/03/1990', null],
    ['', null],
  ])('%j → %j', (text, iso) => {
    expect(parseBrazilianDate(text)).toBe(iso);
  });
});

describe('cpfOrDefault', () => {
  it.each([
    ['52998224725', undefined, '529.982.247-25'],
    ['529.982.247-25', undefined, '529.982.247-25'],
    ['', undefined, 'não informado'],
    ['abc', undefined, 'não informado'],
    [null, undefined, 'não informado'],
    [52998224725, undefined, 'não informado'],
    [null, '—', '—'],
  ])('%j (fallback %j) → %j', (value, fallback, shown) => {
    expect(cpfOrDefault(value, fallback)).toBe(shown);
  });
});

describe('ageText', () => {
  it.each([
    ['1990-03-12', '1990-03-12', '0 anos e 0 meses'],
    ['2025-01-15', '2026-04-14', '1 ano e 2 meses'],
    ['2025-01-15', '2026-04-15', '1 ano e 3 meses'],
    ['1990-03-12', '2026-03-11', '35 anos e 11 meses'],
    ['1990-03-12', '2026-03-12', '36 anos e 0 meses'],
    ['2000-01-31', '2000-02-29', '0 anos e 1 mês'],
    ['2000-01-31', '2000-02-28', '0 anos e 0 meses'],
    ['2023-01-31', '2023-02-28', '0 anos e 1 mês'],
    // A birthday on 29 February falls on the 28th in other years.
    ['2024-02-29', '2025-02-28', '1 ano e 0 meses'],
    ['2024-02-29', '2025-02-27', '0 anos e 11 meses'],
    ['1999-12-31', '2000-01-30', '0 anos e 0 meses'],
    ['1999-12-31', '2000-01-31', '0 anos e 1 mês'],
  ])('%s to %s → %s', (birth, at, text) => {
    expect(ageText(birth, at)).toBe(text);
  });

  it.each([
    ['2026-03-13', '2026-03-12'],
    ['2023-02-29', '2026-03-12'],
    ['1990-03-12', '2026-02-30'],
    ['1990-03-12T00:00:00Z', '2026-03-12'],
    ['', '2026-03-12'],
    [null, '2026-03-12'],
    ['1990-03-12', undefined],
  ])('none for %j to %j', (birth, at) => {
    expect(ageText(birth, at)).toBeNull();
  });
});

describe('firstNames', () => {
  it.each([
    ['Maria', 'Maria'],
    ['  Maria   da  Silva ', 'Maria da Silva'],
    ['Maria Clara de Souza Lima', 'Maria Clara de'],
    ['Maria\tClara\nSouza', 'Maria Clara Souza'],
    ['', ''],
  ])('%j → %j', (name, shown) => {
    expect(firstNames(name)).toBe(shown);
  });
});

describe('displayValue', () => {
  it.each([
    [null, 'Sem dado'],
    [undefined, 'Sem dado'],
    ['', 'Sem dado'],
    ['texto', 'texto'],
    [0, '0'],
    [41.5, '41.5'],
    [false, 'false'],
    [['a', 2, true], 'a · 2 · true'],
    [[], ''],
    [{ a: 1, b: [2] }, '{"a":1,"b":[2]}'],
  ])('%j → %j', (value, shown) => {
    expect(displayValue(value)).toBe(shown);
  });
});

describe('the patient inputs', () => {
  it.each([
    ['', '', null, null],
    ['3/1/20', '31/20', 'Complete a data de nascimento.', undefined],
    ['31022020', '31/02/2020', 'Informe uma data de nascimento válida.', undefined],
    ['12031990', '12/03/1990', null, '1990-03-12'],
  ])('birth date typed %j shows %j, error %j, value %j', (typed, text, error, value) => {
    expect(typedBirthDate(typed)).toEqual({ text, error, value });
  });

  it.each([
    ['', '', null, null],
    ['...', '', null, null],
    ['123', '123', 'Complete os 11 dígitos do CPF.', undefined],
    ['12345678901', '123.456.789-01', 'CPF inválido.', undefined],
    ['11111111111', '111.111.111-11', 'CPF inválido.', undefined],
    ['52998224725', '529.982.247-25', null, '52998224725'],
  ])('CPF typed %j shows %j, error %j, value %j', (typed, text, error, value) => {
    expect(typedCpf(typed)).toEqual({ text, error, value });
  });
});
