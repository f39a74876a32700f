import { describe, expect, it } from 'vitest';
import { isValidSignature, pointInArea, type SignatureStroke } from './signature';

const line = (length: number, y = 100): SignatureStroke => [
  { x: 100, y },
  { x: 100 + length, y },
];

function manyStrokes(count: number): SignatureStroke[] {
  return Array.from({ length: count }, (_, index) => line(20, index % 250));
}

describe('isValidSignature', () => {
  it.each<[string, SignatureStroke[], boolean]>([
    ['one stroke 20 units long', [line(20)], true],
    ['one stroke of two points 10 units apart', [line(10)], false],
    ['two short strokes that add up to 20', [line(10, 50), line(10, 150)], true],
    ['no strokes', [], false],
    ['a stroke of a single point beside a long one', [line(50), [{ x: 10, y: 10 }]], false],
    [
      'a point left of the area',
      [
        [
          { x: -0.1, y: 10 },
          { x: 50, y: 10 },
        ],
      ],
      false,
    ],
    [
      'a point below the area',
      [
        [
          { x: 10, y: 250.5 },
          { x: 50, y: 10 },
        ],
      ],
      false,
    ],
    [
      'points on the edges of the area',
      [
        [
          { x: 0, y: 0 },
          { x: 600, y: 250 },
        ],
      ],
      true,
    ],
    [
      'a point that is not a number',
      [
        [
          { x: Number.NaN, y: 10 },
          { x: 50, y: 10 },
        ],
      ],
      false,
    ],
    [
      'an infinite point',
      [
        [
          { x: 10, y: Number.POSITIVE_INFINITY },
          { x: 50, y: 10 },
        ],
      ],
      false,
    ],
    ['128 strokes', manyStrokes(128), true],
    ['129 strokes', manyStrokes(129), false],
  ])('%s', (_label, strokes, valid) => {
    expect(isValidSignature({ strokes })).toBe(valid);
  });

  it('allows 6,000 points in all and refuses 6,001', () => {
    const walk = (count: number): SignatureStroke =>
      Array.from({ length: count }, (_, index) => ({ x: (index % 2) * 5, y: 10 }));
    expect(isValidSignature({ strokes: [walk(3000), walk(3000)] })).toBe(true);
    expect(isValidSignature({ strokes: [walk(3000), walk(3001)] })).toBe(false);
  });
});

describe('pointInArea', () => {
  const area = { left: 50, top: 20, width: 300, height: 125 };

  it.each([
    [50, 20, { x: 0, y: 0 }],
    [200, 82.5, { x: 300, y: 125 }],
    [350, 145, { x: 600, y: 250 }],
    [10, 500, { x: 0, y: 250 }], // outside: clamped to the area
    [900, -40, { x: 600, y: 0 }],
  ])('maps (%d, %d) on the screen to drawing units', (clientX, clientY, point) => {
    expect(pointInArea(clientX, clientY, area)).toEqual(point);
  });

  it('gives nothing while the area has no size', () => {
    expect(pointInArea(10, 10, { left: 0, top: 0, width: 0, height: 0 })).toBeNull();
  });
});
