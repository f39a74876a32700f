import { describe, expect, it } from 'vitest';
import { firstShown, settledAfter, showsAKey, type ScreenChange } from './onScreen';

// The on-screen figure's reckoning: which change is a key's frame, and when the key's frames are over.

const WIDTH = 1280;
const MS = 1_000_000n;
const change = (ms: number, x: number, y: number, width: number, height: number): ScreenChange => ({
  at: BigInt(ms) * MS,
  x,
  y,
  width,
  height,
});

describe('showsAKey', () => {
  it.each([
    ['a glyph typed beside the caret', change(0, 391, 752, 9, 19), true],
    ['a page scrolled', change(0, 188, 102, 960, 733), true],
    ["the scroll bar's thumb", change(0, 1274, 109, 3, 61), false],
    ["a pixel of the thumb's edge", change(0, 1276, 748, 1, 1), false],
    ['the whole strip redrawn', change(0, 1259, 102, 21, 733), false],
    ['a change that reaches into the strip from the content', change(0, 1200, 102, 80, 733), true],
    ["the caret's blink", change(0, 557, 815, 2, 20), false],
    ['a one-pixel caret', change(0, 245, 816, 1, 19), false],
    ['a narrow glyph', change(0, 245, 816, 3, 19), true],
  ])('%s: %s', (_what, region, shows) => {
    expect(showsAKey(region, WIDTH)).toBe(shows);
  });
});

describe('firstShown', () => {
  const changes = [
    change(90, 400, 700, 9, 19), // the key before's frame
    change(100, 1274, 109, 3, 61), // the thumb, at the moment of the key
    change(104, 1274, 109, 3, 61),
    change(106, 557, 815, 1, 20),
    change(112, 560, 815, 9, 20), // the key's frame
    change(112, 1274, 109, 3, 61),
    change(130, 188, 102, 960, 733), // a later frame of the same key
  ];
  it.each([
    ['the first change after the key that is neither the thumb nor the caret', 100, 112],
    ['never the frame of the key before, nor one at the moment of sending', 90, 112],
    ['none while only the thumb and the caret have changed', 130, null],
  ])('%s', (_what, sentMs, shownMs) => {
    const shown = firstShown(changes, BigInt(sentMs) * MS, WIDTH);
    expect(shown).toBe(shownMs === null ? null : BigInt(shownMs) * MS);
  });
});

describe('settledAfter', () => {
  const quiet = 150n * MS;
  const changes = [
    change(112, 560, 815, 9, 20),
    change(160, 188, 102, 960, 733), // a smooth scroll's last frame
    change(300, 1274, 109, 3, 61), // the thumb goes on fading
    change(320, 557, 815, 1, 20),
  ];
  it.each([
    ['not before the key has shown', [], 100, 1_000, false],
    ["not while the key's frames may go on", changes, 100, 250, false],
    ['once nothing but the thumb and the caret changed for a while', changes, 100, 310, true],
    ['not on a change from before the key', changes.slice(0, 1), 120, 1_000, false],
  ])('%s', (_what, seen, sentMs, nowMs, settled) => {
    expect(settledAfter(seen, BigInt(sentMs) * MS, BigInt(nowMs) * MS, quiet, WIDTH)).toBe(settled);
  });
});
