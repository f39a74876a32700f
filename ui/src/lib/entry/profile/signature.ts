import type { SignatureDrawing } from '$lib/host/records/profile';

export type SignaturePoint = { x: number; y: number };
export type SignatureStroke = SignaturePoint[];

/** The drawing area in the units the service prints from. */
export const SIGNATURE_WIDTH = 600;
export const SIGNATURE_HEIGHT = 250;
export const MAX_STROKES = 128;
export const MAX_POINTS = 6000;
const MIN_POINTS = 2;
const MIN_LENGTH = 20;

export function pointCount(strokes: readonly SignatureStroke[]): number {
  return strokes.reduce((sum, stroke) => sum + stroke.length, 0);
}

function inArea({ x, y }: SignaturePoint): boolean {
  return (
    Number.isFinite(x) &&
    Number.isFinite(y) &&
    x >= 0 &&
    x <= SIGNATURE_WIDTH &&
    y >= 0 &&
    y <= SIGNATURE_HEIGHT
  );
}

/** A signature worth printing: bounded in size, every point inside the area, and long enough not to be a dot. */
export function isValidSignature(drawing: SignatureDrawing): boolean {
  const { strokes } = drawing;
  if (strokes.length < 1 || strokes.length > MAX_STROKES) return false;
  const points = pointCount(strokes);
  if (points < MIN_POINTS || points > MAX_POINTS) return false;
  let length = 0;
  for (const stroke of strokes) {
    if (stroke.length < MIN_POINTS || !stroke.every(inArea)) return false;
    for (let index = 1; index < stroke.length; index += 1) {
      const from = stroke[index - 1] as SignaturePoint;
      const to = stroke[index] as SignaturePoint;
      length += Math.hypot(to.x - from.x, to.y - from.y);
    }
  }
  return length >= MIN_LENGTH;
}

function clamp(value: number, max: number): number {
  return Math.min(max, Math.max(0, value));
}

/** Maps a pointer position on the shown area to drawing units; null while the area has no size. */
export function pointInArea(
  clientX: number,
  clientY: number,
  area: Pick<DOMRect, 'left' | 'top' | 'width' | 'height'>,
): SignaturePoint | null {
  if (!(area.width > 0) || !(area.height > 0)) return null;
  return {
    x: clamp(((clientX - area.left) / area.width) * SIGNATURE_WIDTH, SIGNATURE_WIDTH),
    y: clamp(((clientY - area.top) / area.height) * SIGNATURE_HEIGHT, SIGNATURE_HEIGHT),
  };
}

export function polylinePoints(stroke: readonly SignaturePoint[]): string {
  return stroke.map(({ x, y }) => `${x.toFixed(1)},${y.toFixed(1)}`).join(' ');
}
