import { describe, expect, it } from 'vitest';
import { hasValue, normalizeBlank } from './values';
import { conditionHolds, isFieldVisible } from './visibility';

describe('value presence', () => {
  it.each([
    [null, false],
    [undefined, false],
    ['', false],
    ['   ', false],
    ['  NULL  ', false],
    ['Nil', false],
    ['NONE', false],
    ['undefined', false],
    ['NaN', false],
    ['<NULL>', false],
    ['(null)', false],
    ['null value', true],
    [' texto ', true],
    [0, true],
    [false, true],
    [[], true],
    [{}, true],
  ])('%j has a value: %s', (value, expected) => {
    expect(hasValue(value)).toBe(expected);
  });

  it('gives texts back untrimmed', () => {
    expect(normalizeBlank(' 12 ')).toBe(' 12 ');
  });
});

const V = { one: 1, text_one: '1', blank: ' NULL ', twins: 2, word: 'present', zero: 0, list: [1, 2] };

describe('conditions', () => {
  it.each([
    // equals / not_equals compare JSON texts, and only when the field has a value
    [{ op: 'equals', field: 'one', value: 1.0 }, true],
    [{ op: 'equals', field: 'text_one', value: 1 }, false],
    [{ op: 'equals', field: 'list', value: [1, 2] }, true],
    [{ op: 'equals', field: 'blank', value: ' NULL ' }, false],
    [{ op: 'equals', field: 'missing', value: null }, false],
    [{ op: 'not_equals', field: 'one', value: 2 }, true],
    [{ op: 'not_equals', field: 'one', value: 1 }, false],
    [{ op: 'not_equals', field: 'missing', value: 1 }, false],
    [{ op: 'not_equals', field: 'blank', value: 1 }, false],
    // present / absent
    [{ op: 'present', field: 'zero' }, true],
    [{ op: 'present', field: 'blank' }, false],
    [{ op: 'absent', field: 'blank' }, true],
    [{ op: 'absent', field: 'missing' }, true],
    [{ op: 'absent', field: 'word' }, false],
    // number_above / number_outside need a finite number
    [{ op: 'number_above', field: 'twins', value: 1 }, true],
    [{ op: 'number_above', field: 'one', value: 1 }, false],
    [{ op: 'number_above', field: 'text_one', value: 0 }, false],
    [{ op: 'number_above', field: 'missing', value: 1 }, false],
    [{ op: 'number_outside', field: 'twins', min: 0, max: 1 }, true],
    [{ op: 'number_outside', field: 'zero', min: -1, max: 1 }, false],
    [{ op: 'number_outside', field: 'text_one', min: 5, max: 9 }, false],
    // any_field_in
    [{ op: 'any_field_in', fields: ['missing', 'word'], values: ['absent', 'present'] }, true],
    [{ op: 'any_field_in', fields: ['text_one'], values: [1] }, false],
    [{ op: 'any_field_in', fields: ['blank'], values: [' NULL '] }, false],
    [{ op: 'any_field_in', fields: [], values: [1] }, false],
    // the prototype is never read as a value
    [{ op: 'present', field: 'constructor' }, false],
    [{ op: 'absent', field: 'toString' }, true],
  ])('%j → %s', (condition, expected) => {
    expect(conditionHolds(condition, V)).toBe(expected);
  });

  it.each([
    ['a text entry', 'equals'],
    ['a list entry', [{ op: 'absent', field: 'word' }]],
    ['null', null],
    ['no op', { field: 'word' }],
    ['op not a text', { op: 3, field: 'word' }],
    ['an unknown op', { op: 'matches', field: 'word', value: 'x' }],
    ['equals without value', { op: 'equals', field: 'word' }],
    ['not_equals without value', { op: 'not_equals', field: 'word' }],
    ['number_above with a text limit', { op: 'number_above', field: 'one', value: '5' }],
    ['number_outside without max', { op: 'number_outside', field: 'one', min: 5 }],
    ['any_field_in with fields not a list', { op: 'any_field_in', fields: 'word', values: ['x'] }],
    ['any_field_in with values not a list', { op: 'any_field_in', fields: ['word'], values: 'x' }],
    ['absent without field', { op: 'absent' }],
    ['present with a numeric field', { op: 'present', field: 7 }],
  ])('malformed: %s holds', (_label, condition) => {
    expect(conditionHolds(condition, V)).toBe(true);
  });
});

describe('isFieldVisible', () => {
  const field = (visible_when: unknown[] | null | undefined) => ({ visible_when });

  it('needs every entry to hold', () => {
    const both = field([
      { op: 'present', field: 'word' },
      { op: 'number_above', field: 'twins', value: 1 },
    ]);
    expect(isFieldVisible(both, V)).toBe(true);
    expect(isFieldVisible(both, { ...V, twins: 1 })).toBe(false);
  });

  it('needs one condition of an any_of group; an empty group hides the field', () => {
    const group = field([
      {
        any_of: [
          { op: 'equals', field: 'word', value: 'x' },
          { op: 'present', field: 'one' },
        ],
      },
    ]);
    expect(isFieldVisible(group, V)).toBe(true);
    expect(isFieldVisible(group, { word: 'present' })).toBe(false);
    expect(isFieldVisible(field([{ any_of: [] }]), V)).toBe(false);
  });

  it('shows fields without conditions, or with malformed ones', () => {
    expect(isFieldVisible(field(null), {})).toBe(true);
    expect(isFieldVisible(field(undefined), {})).toBe(true);
    expect(isFieldVisible(field([]), {})).toBe(true);
    expect(isFieldVisible(field(['x', { op: 'nope' }, { op: 'present' }]), {})).toBe(true);
  });
});
