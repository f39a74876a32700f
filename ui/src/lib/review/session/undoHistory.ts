import { changedStretch } from '../model/textChange';
import type { ConclusionHistoryEntry } from '../model/types';

/**
 * Undo records one entry per burst of typing: consecutive keystrokes join the
 * entry of the first while each follows the last within this pause. A line
 * break typed or removed starts the next burst; anything that is not a
 * keystroke (a paste, a dictated or generated text, a pathology, an undo, a
 * reading) is an entry of its own.
 */
export const TYPING_PAUSE_MS = 1000;
/** At most this many entries are kept for undo; the oldest plain text entries go first. */
export const MAX_UNDO_ENTRIES = 100;
// What one keystroke may change: a character, a surrogate pair, a dead key's composition.
const KEYSTROKE_UNITS = 4;

/**
 * What `before → after` is as typing: one keystroke ("key": a few units at one
 * place), one that types or removes a line break ("break"), or no keystroke.
 */
export function typingStep(before: string, after: string): 'key' | 'break' | null {
  const { prefix, suffix } = changedStretch(before, after);
  const removed = before.slice(prefix, before.length - suffix);
  const inserted = after.slice(prefix, after.length - suffix);
  if (removed.length > KEYSTROKE_UNITS || inserted.length > KEYSTROKE_UNITS) return null;
  return removed.includes('\n') || inserted.includes('\n') ? 'break' : 'key';
}

/**
 * The undo history with `entry` on top, bounded: beyond the limit the oldest
 * entry without a reading goes. A reading's entry is kept, so that undoing it
 * always restores the exam as it was before the reading (a review holds at
 * most five files, so there are few of them).
 */
export function pushBounded(
  history: readonly ConclusionHistoryEntry[],
  entry: ConclusionHistoryEntry,
): ConclusionHistoryEntry[] {
  const next = [...history, entry];
  if (next.length <= MAX_UNDO_ENTRIES) return next;
  const oldest = next.findIndex((item) => item.scan === undefined);
  if (oldest >= 0) next.splice(oldest, 1);
  return next;
}
