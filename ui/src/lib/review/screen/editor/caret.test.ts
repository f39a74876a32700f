import { describe, expect, it } from 'vitest';
import { followCaret } from './caret';

describe('a caret following the text', () => {
  const body = 'Fígado normal.\nBaço normal.';
  it.each([
    ['measurements put before it', 15, 'Baço: 98 mm\n\n' + body, 15 + 13],
    ['measurements that begin as the text does', 3, 'Fígado: 140 mm\n\n' + body, 3 + 16],
    ['text added after it', 14, 'Fígado normal.\nBaço normal.\nRins normais.', 14],
    ['a word changed before it', 27, 'Fígado aumentado.\nBaço normal.', 30],
    ['a word changed after it', 2, 'Fígado normal.\nBaço aumentado.', 2],
    ['a rewrite around it', 20, 'ABDOME TOTAL\nSem alterações.', 'ABDOME TOTAL\nSem alterações.'.length],
    ['the same text', 7, body, 7],
  ])('lands right after %s', (_, offset, after, expected) => {
    expect(followCaret(offset, body, after)).toBe(expected);
  });
});
