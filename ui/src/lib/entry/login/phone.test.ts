import { describe, expect, it } from 'vitest';
import {
  caretAfterDigits,
  formatPhone,
  isCompletePhone,
  nationalDigitsBeforeCaret,
  nationalPhoneDigits,
  phoneProblem,
} from './phone';

describe('nationalPhoneDigits', () => {
  it.each([
    [
      'a pasted international number with brackets, spaces and a hyphen',
      '+55 (41) 99999-9999',
      '41999999999',
    ],
    ['13 digits beginning with 55', '5541988887777', '41988887777'],
    ['12 digits beginning with 55 keep their first 11', '554199998888', '55419999888'],
    ['13 digits not beginning with 55 keep their first 11', '4199999999912', '41999999999'],
    ['letters and symbols', 'tel: 41-9a8b7', '41987'],
    ['the trunk zero of a long-distance number', '041 98765-4321', '41987654321'],
    ['the trunk zero typed alone, before the area code', '0', ''],
    ['the trunk zero before a full international number', '0 55 41 98765 4321', '41987654321'],
    ['an international prefix 00', '00 55 41 98765-4321', '41987654321'],
    ['nothing typed', '', ''],
  ])('%s', (_label, typed, digits) => {
    expect(nationalPhoneDigits(typed)).toBe(digits);
  });
});

describe('formatPhone', () => {
  it.each([
    ['', ''],
    ['4', '(4'],
    ['41', '(41'],
    ['419', '(41) 9'],
    ['4199999', '(41) 99999'],
    ['41999999', '(41) 99999-9'],
    ['41999999999', '(41) 99999-9999'],
  ])('%j → %j', (digits, text) => {
    expect(formatPhone(digits)).toBe(text);
  });
});

describe('isCompletePhone', () => {
  it.each([
    ['41999999999', true],
    ['11912345678', true],
    ['4199999999', false], // ten digits: a landline
    ['41899999999', false], // no 9 after the area code
    ['01999999999', false], // area code beginning with 0
    ['419999999999', false],
  ])('%s → %s', (digits, complete) => {
    expect(isCompletePhone(digits)).toBe(complete);
  });
});

describe('caret', () => {
  it.each([
    // raw text, caret, digits before it
    ['(41) 9|9999-9999', 3],
    ['|(41) 99999-9999', 0],
    ['+55 (41) 9|9999-9999', 3], // the pasted 55 does not count
    ['55|41999999999', 0], // never below 0
    ['(41) 99999-9999|', 11],
    ['041 9|8765-4321', 3], // the trunk zero does not count
  ])('counts national digits left of the caret in %j', (marked, count) => {
    const caret = marked.indexOf('|');
    expect(nationalDigitsBeforeCaret(marked.replace('|', ''), caret)).toBe(count);
  });

  it.each([
    ['(41) 99999-9999', 0, 0],
    ['(41) 99999-9999', 2, 3],
    ['(41) 99999-9999', 3, 6],
    ['(41) 99999-9999', 7, 10], // before the hyphen, not after it
    ['(41) 99999-9999', 8, 12],
    ['(41) 9', 11, 6], // fewer digits than asked: the end
  ])('places the caret in %j after %i digits at %i', (text, count, position) => {
    expect(caretAfterDigits(text, count)).toBe(position);
  });
});

describe('why a number cannot be used', () => {
  const SHORT = 'Faltam dígitos: informe o DDD e os 9 dígitos do celular.';
  const NOT_MOBILE = 'Use um número de celular: o DDD e 9 dígitos, começando com 9.';
  it.each<[string, boolean, string | null]>([
    ['', true, null],
    ['41987654321', true, null],
    ['4198765', false, null], // still being typed
    ['4198765', true, SHORT],
    ['4133334444', false, null], // ten digits: an eleventh may come
    ['4133334444', true, NOT_MOBILE], // a landline
    ['41333344445', false, NOT_MOBILE], // eleven digits, no 9 after the area code
  ])('%j, the field left: %s', (digits, left, problem) => {
    expect(phoneProblem(digits, left)).toBe(problem);
  });
});
