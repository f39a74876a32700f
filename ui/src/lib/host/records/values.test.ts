import { describe, expect, it } from 'vitest';
import { integer, isoDate, isoDateTime, jsonMap, textMap, uuid } from './values';

describe('value kinds', () => {
  it.each([
    ['3f2504e0-4f89-41d3-9a0c-0305e82c3301', true],
    ['3F2504E0-4F89-41D3-9A0C-0305E82C3301', true],
    ['3f2504e0-4f89-81d3-bA0c-0305e82c3301', true],
    ['00000000-0000-0000-0000-000000000000', true],
    ['ffffffff-ffff-ffff-ffff-ffffffffffff', true],
    ['3f2504e0-4f89-01d3-9a0c-0305e82c3301', false],
    ['3f2504e0-4f89-91d3-9a0c-0305e82c3301', false],
    ['3f2504e0-4f89-41d3-ca0c-0305e82c3301', false],
    ['3f2504e04f8941d39a0c0305e82c3301', false],
    [' 3f2504e0-4f89-41d3-9a0c-0305e82c3301', false],
  ])('UUID %s → %s', (value, ok) => {
    expect(uuid.safeParse(value).success).toBe(ok);
  });

  it.each([
    ['2024-02-29', true],
    ['2000-02-29', true],
    ['1900-02-29', false],
    ['2023-02-29', false],
    ['2024-04-31', false],
    ['2024-13-01', false],
    ['2024-1-01', false],
    ['2024-01-01T00:00:00Z', false],
  ])('ISO date %s → %s', (value, ok) => {
    expect(isoDate.safeParse(value).success).toBe(ok);
  });

  it.each([
    ['2024-05-01T13:45Z', true],
    ['2024-05-01T13:45:10Z', true],
    ['2024-05-01T13:45:10.123456Z', true],
    ['2024-05-01T13:45:10-03:00', true],
    ['2024-05-01T13:45:10+0530', true],
    ['2024-05-01T13:45:10', false],
    ['2024-05-01 13:45:10Z', false],
    ['2024-05-01T24:00Z', false],
    ['2024-02-30T10:00Z', false],
    ['2024-05-01T13:45:10+03', false],
  ])('ISO date-time %s → %s', (value, ok) => {
    expect(isoDateTime.safeParse(value).success).toBe(ok);
  });

  it.each([
    [0, true],
    [-5, true],
    [9_007_199_254_740_991, true],
    [-9_007_199_254_740_991, true],
    [9_007_199_254_740_992, false],
    [1.5, false],
    ['1', false],
  ])('integer %s → %s', (value, ok) => {
    expect(integer.safeParse(value).success).toBe(ok);
  });

  it('hands maps on as received, odd keys included', () => {
    const reply = JSON.parse('{"__proto__": {"x": 1}, "bpd": 45.2}') as object;
    const checked = jsonMap.parse(reply);
    expect(checked).toBe(reply);
    expect(Object.keys(checked)).toEqual(['__proto__', 'bpd']);
    expect(jsonMap.safeParse([1]).success).toBe(false);
    expect(jsonMap.safeParse(null).success).toBe(false);
    expect(textMap.safeParse({ a: 'x' }).success).toBe(true);
    expect(textMap.safeParse({ a: 1 }).success).toBe(false);
  });
});

describe('zod set-up', () => {
  it('runs without code generation, which the page policy forbids', async () => {
    const { z } = await import('$lib/zod');
    expect(z.config().jitless).toBe(true);
  });
});
