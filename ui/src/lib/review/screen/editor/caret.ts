import { changedStretch } from '../../model/textChange';

/**
 * Where a caret at `offset` in `from` stands once the text has become `to`.
 * The change is taken as one replaced stretch, matched from the end first, so
 * that text put before the caret (a scan's measurements) carries it along; a
 * caret before the stretch stays, one after it moves with the text behind it,
 * and one inside text that was rewritten cannot be known and goes to the end.
 */
export function followCaret(offset: number, from: string, to: string): number {
  if (from === to) return offset;
  const { prefix, suffix } = changedStretch(from, to, true);
  if (offset >= from.length - suffix) return Math.min(to.length, offset + to.length - from.length);
  if (offset <= prefix) return offset;
  return to.length;
}
