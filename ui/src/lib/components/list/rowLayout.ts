/**
 * Where each row of a long list sits, from heights known before any row is drawn, so that the
 * list's box (and the scroll bar) has its full height while only the rows near the view exist.
 */
export interface RowLayout {
  /** The top of each row; one more entry, the bottom of the last. */
  readonly tops: Float64Array;
  readonly count: number;
}

/** What a row's snippet is told of its place. */
export interface RowPlace {
  index: number;
  /** The row the Tab key reaches: its controls take `tabindex` 0, every other row's -1. */
  tabbable: boolean;
}

export function layRows(count: number, height: (index: number) => number, gap: number): RowLayout {
  const tops = new Float64Array(count + 1);
  let y = 0;
  for (let index = 0; index < count; index += 1) {
    tops[index] = y;
    y += height(index) + (index < count - 1 ? gap : 0);
  }
  tops[count] = y;
  return { tops, count };
}

export function listHeight(layout: RowLayout): number {
  return layout.tops[layout.count] ?? 0;
}

/** The first row whose box reaches below `y`. */
function rowAt(layout: RowLayout, y: number): number {
  let low = 0;
  let high = layout.count;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if ((layout.tops[middle + 1] ?? 0) <= y) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The rows from `start` to before `end` that meet the span from `top` to `bottom`. */
export function rowsBetween(layout: RowLayout, top: number, bottom: number): { start: number; end: number } {
  if (layout.count === 0 || bottom <= top) return { start: 0, end: 0 };
  const start = Math.min(rowAt(layout, Math.max(0, top)), layout.count);
  let end = start;
  while (end < layout.count && (layout.tops[end] ?? 0) < bottom) end += 1;
  return { start, end };
}

/** The row a key moves to from `from`, or null for a key that moves nothing. */
export function rowAfterKey(key: string, from: number, count: number, pageRows: number): number | null {
  const last = count - 1;
  const within = (index: number) => Math.max(0, Math.min(last, index));
  switch (key) {
    case 'ArrowDown':
      return within(from + 1);
    case 'ArrowUp':
      return within(from - 1);
    case 'PageDown':
      return within(from + Math.max(1, pageRows));
    case 'PageUp':
      return within(from - Math.max(1, pageRows));
    case 'Home':
      return 0;
    case 'End':
      return within(last);
    default:
      return null;
  }
}
