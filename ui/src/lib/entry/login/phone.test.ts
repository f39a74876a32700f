import { describe, expect, it } from 'vitest';
import {
  caretAfterDigits,
  formatPhone,
  isCompletePhone,
  nationalDigitsBeforeCaret,
  nationalPhoneDigits,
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
