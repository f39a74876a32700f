/**
 * A region of the screen whose pixels a drawing changed (screen pixels), and when the X server
 * told of the drawing (CLOCK_MONOTONIC, nanoseconds: process.hrtime's clock).
 */
export interface ScreenChange {
  at: bigint;
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * The overlay scroll bar's strip along the window's right edge: WebKit redraws its thumb at
 * 60 fps for about a second after the content's height or its scroll position changes, keys or
 * not. 24 px holds the strip (21 px) and the thumb drawn in it.
 */
export const SCROLL_BAR_STRIP = 24;
/** The caret, which blinks on its own: no wider than this. */
export const CARET_WIDTH = 2;

/**
 * Whether a change can be a key's frame: anything but the scroll bar's strip (a change within the
 * right-most SCROLL_BAR_STRIP px of the screen, which the browser's window fills) and the caret's
 * blink (a change at most CARET_WIDTH px wide). A key that moves the caret also changes what it
 * typed, in the same region.
 */
export function showsAKey(change: ScreenChange, screenWidth: number): boolean {
  if (change.x >= screenWidth - SCROLL_BAR_STRIP) return false;
  return change.width > CARET_WIDTH;
}

/** The changes after `sent`, of changes in the order of their times. */
function since(changes: readonly ScreenChange[], sent: bigint): readonly ScreenChange[] {
  let first = changes.length;
  while (first > 0 && changes[first - 1]!.at > sent) first -= 1;
  return changes.slice(first);
}

/** The time of the first change after `sent` that can be a key's frame, if any has come. */
export function firstShown(
  changes: readonly ScreenChange[],
  sent: bigint,
  screenWidth: number,
): bigint | null {
  return since(changes, sent).find((change) => showsAKey(change, screenWidth))?.at ?? null;
}

/**
 * Whether the screen has shown the key sent at `sent` and then nothing but the scroll bar and
 * the caret for `quiet` ns up to `now`: the frames a key brings after its first (a smooth
 * scroll's, a field shown a frame later) are over, and the next key's first change is its own.
 */
export function settledAfter(
  changes: readonly ScreenChange[],
  sent: bigint,
  now: bigint,
  quiet: bigint,
  screenWidth: number,
): boolean {
  const last = since(changes, sent).findLast((change) => showsAKey(change, screenWidth));
  return last !== undefined && now - last.at >= quiet;
}
