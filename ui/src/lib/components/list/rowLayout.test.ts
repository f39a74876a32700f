import { describe, expect, it } from 'vitest';
import { layRows, listHeight, rowAfterKey, rowsBetween } from './rowLayout';

describe('rowLayout', () => {
  // Three rows of 72 px with one of 94 between, 8 px apart.
  const layout = layRows(4, (index) => (index === 1 ? 94 : 72), 8);

  it('places each row below the one before, with no space after the last', () => {
    expect([...layout.tops]).toEqual([0, 80, 182, 262, 334]);
    expect(listHeight(layout)).toBe(334);
    expect(listHeight(layRows(0, () => 72, 8))).toBe(0);
  });

  it.each([
    ['the top edge', 0, 1, { start: 0, end: 1 }],
    ['a span inside one row', 100, 120, { start: 1, end: 2 }],
    ['the gap under a row, counted with it', 176, 180, { start: 1, end: 2 }],
    ['rows across', 70, 200, { start: 0, end: 3 }],
    ['above the list', -500, 10, { start: 0, end: 1 }],
    ['below the list', 400, 900, { start: 4, end: 4 }],
  ])('finds the rows that meet %s', (_, top, bottom, rows) => {
    expect(rowsBetween(layout, top, bottom)).toEqual(rows);
  });

  it.each([
    ['ArrowDown', 3, 4],
    ['ArrowDown', 9, 9],
    ['ArrowUp', 0, 0],
    ['PageDown', 3, 8],
    ['PageDown', 8, 9],
    ['PageUp', 3, 0],
    ['Home', 7, 0],
    ['End', 2, 9],
    ['a', 2, null],
  ])('%s from row %i of ten goes to %s', (key, from, to) => {
    expect(rowAfterKey(key, from, 10, 5)).toBe(to);
  });

  it('moves a page by one row at least', () => {
    expect(rowAfterKey('PageDown', 0, 10, 0)).toBe(1);
  });
});
