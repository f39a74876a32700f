import { describe, expect, it } from 'vitest';
import { hasValue, normalizeBlank } from './values';

describe('blank values', () => {
  it.each([
    ['nothing', null],
    ['a missing value', undefined],
    ['an empty text', ''],
    ['spaces', '   '],
    ['a placeholder word in capitals, padded', '  NULL  '],
    ['a placeholder word padded far past its length', `${' '.repeat(40)}None${'\t'.repeat(40)}`],
    ['a placeholder in mixed case', 'UnDeFiNeD'],
    ['a placeholder in brackets', '(Null)'],
    ['a number that is none', 'NaN'],
  ])('%s is no value', (_, value) => {
    expect(normalizeBlank(value)).toBeUndefined();
    expect(hasValue(value)).toBe(false);
  });

  it.each([
    ['a word that only starts like a placeholder', 'nulla'],
    ['a placeholder inside a longer text', 'none of the above'],
    ['a long text', 'Gestação tópica, feto único, cefálico.'],
    ['a text with accents', 'Não'],
    ['a dotted capital that lower-cases to more than one letter', 'NİL'],
    ['zero', 0],
    ['false', false],
  ])('%s is kept as it is', (_, value) => {
    expect(normalizeBlank(value)).toBe(value);
    expect(hasValue(value)).toBe(true);
  });
});
