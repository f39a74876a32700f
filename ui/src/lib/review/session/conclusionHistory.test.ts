import { describe, expect, it } from 'vitest';
import { stagedPdf } from '../../../test/sessionHarness';
import { ConclusionHistory } from './conclusionHistory';
import { takeScan } from '../model/snapshot';
import type { ReviewSnapshot } from '../model/types';
import { TYPING_PAUSE_MS } from './undoHistory';

function state(conclusion: string): ReviewSnapshot {
  return {
    conclusionOverride: conclusion,
    undoHistory: [],
    redoHistory: [],
    attachments: [],
  } as unknown as ReviewSnapshot;
}

function history(of: ReviewSnapshot) {
  let now = 0;
  const discarded: string[] = [];
  const kept = new ConclusionHistory(
    () => of,
    () => now,
    (id) => discarded.push(id),
  );
  return { kept, discarded, wait: (ms: number) => (now += ms) };
}

describe('ConclusionHistory', () => {
  it('joins keystrokes within the pause into one entry and starts another after it', () => {
    const review = state('');
    const { kept, wait } = history(review);
    kept.recordEdit('', 'a');
    wait(TYPING_PAUSE_MS);
    kept.recordEdit('a', 'ab');
    expect(review.undoHistory).toEqual([{ body: '' }]);
    wait(TYPING_PAUSE_MS + 1);
    kept.recordEdit('ab', 'abc');
    expect(review.undoHistory).toEqual([{ body: '' }, { body: 'ab' }]);
    kept.endBurst();
    kept.recordEdit('abc', 'abcd');
    expect(review.undoHistory).toHaveLength(3);
  });

  it('moves the entry it travels to into the opposite history, the present with it', () => {
    const review = state('second');
    review.undoHistory = [{ body: 'first' }];
    const { kept } = history(review);
    expect(kept.travel('redo')).toBeUndefined();
    expect(kept.travel('undo')).toEqual({ body: 'first' });
    expect(review.undoHistory).toEqual([]);
    expect(review.redoHistory).toEqual([{ body: 'second' }]);
  });

  it('discards the files only dropped entries held, never a current one', () => {
    const review = state('');
    const reading = { ...takeScan(review), attachments: [stagedPdf('read')] };
    review.redoHistory = [{ body: 'undone', scan: reading }];
    review.attachments = [stagedPdf('current')];
    const { kept, discarded } = history(review);
    kept.recordReading({ body: '', scan: { ...reading, attachments: [stagedPdf('current')] } });
    expect(review.redoHistory).toEqual([]);
    expect(discarded).toEqual(['read']);
    kept.clear();
    expect(review.undoHistory).toEqual([]);
    expect(discarded).toEqual(['read']);
  });
});
