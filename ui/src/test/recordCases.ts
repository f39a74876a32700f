import { expect } from 'vitest';
import type { z } from '$lib/zod';

type Sample = Record<string, any>;

/** One row of a record table: how the reply differs from the valid sample, and what must come out. */
export type RecordCase =
  | [label: string, change: (sample: Sample) => unknown, outcome: 'refused']
  | [label: string, change: (sample: Sample) => unknown, outcome: 'accepted']
  | [label: string, change: (sample: Sample) => unknown, outcome: (checked: any) => void];

/** Runs one row against a record, starting from a deep copy of the valid sample. */
export function checkCase(record: z.ZodType, sample: Sample, [, change, outcome]: RecordCase): void {
  const copy = structuredClone(sample);
  const input = change(copy) ?? copy;
  const checked = record.safeParse(input);
  if (outcome === 'refused') {
    expect(checked.success, 'reply should be refused').toBe(false);
    return;
  }
  expect(checked.success, checked.success ? '' : JSON.stringify(checked.error.issues)).toBe(true);
  if (typeof outcome === 'function') outcome(checked.data);
}

/** Removes a key and hands the object back, for use in a case's change. */
export function without(sample: Sample, ...keys: string[]): Sample {
  for (const key of keys) delete sample[key];
  return sample;
}
