import type { PaperLines } from './paperLines';

// A long text put into the paper at once costs the engine its layout of every
// new line in one frame: some seconds for a megabyte, with the window frozen.
// Above this size the new lines are shown a slice per frame instead, each
// slice sized to take about STEP_MS, so that the window keeps answering.

/** Inserts up to this many code units are shown at once. */
export const STEPPED_INSERT_UNITS = 20_000;
const STEP_MS = 100;
const SMALLEST_STEP = 4_000;
const LARGEST_STEP = 400_000;

/** The end of the next slice: the first line end at or after `from + size`, or the insert's end. */
export function sliceEnd(insert: string, from: number, size: number): number {
  const end = insert.indexOf('\n', Math.min(from + size, insert.length));
  return end === -1 ? insert.length : end;
}

/** The size of the next slice, from how long the last one of `size` took. */
export function nextStepSize(size: number, elapsedMs: number): number {
  const scaled = elapsedMs <= 0 ? LARGEST_STEP : Math.round((size * STEP_MS) / elapsedMs);
  return Math.min(LARGEST_STEP, Math.max(SMALLEST_STEP, scaled));
}

export interface SteppedInsertEvents {
  /** The share of the insert shown so far, from 0 to 1. */
  onprogress(shown: number): void;
  /** Every line shown: the paper now shows `before + insert + after`. */
  ondone(): void;
}

/** Runs `step` after the next painted frame (rendering and input come first). */
function afterNextFrame(step: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(step, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    if (timer !== null) clearTimeout(timer);
  };
}

/**
 * Shows `before + insert + after` in the paper a slice of the insert at a
 * time. Each step puts the next slice into the paper's lines, so that they
 * always match what it shows; only the slice's lines are built. The layout of each slice
 * is taken within its step, where its cost can be measured.
 */
export class SteppedInsert {
  readonly #paper: PaperLines;
  readonly #root: HTMLElement;
  readonly #before: string;
  readonly #insert: string;
  readonly #after: string;
  readonly #events: SteppedInsertEvents;
  #shown = 0;
  #size = STEPPED_INSERT_UNITS;
  #cancel: (() => void) | null = null;

  constructor(
    paper: PaperLines,
    root: HTMLElement,
    parts: { before: string; insert: string; after: string },
    events: SteppedInsertEvents,
  ) {
    this.#paper = paper;
    this.#root = root;
    this.#before = parts.before;
    this.#insert = parts.insert;
    this.#after = parts.after;
    this.#events = events;
  }

  /** The text the paper shows once every step has run. */
  get text(): string {
    return this.#before + this.#insert + this.#after;
  }

  /** Shows a slice after each of the frames to come: the first frame shows the paper busy. */
  start(): void {
    this.#cancel = afterNextFrame(() => this.#step());
  }

  /** Stops where it is: the paper shows part of the insert until it is rendered again. */
  cancel(): void {
    this.#cancel?.();
    this.#cancel = null;
  }

  #step(): void {
    this.#cancel = null;
    const started = performance.now();
    const end = sliceEnd(this.#insert, this.#shown, this.#size);
    // After the first step only the slice is new; the paper builds just its lines.
    const inPlace =
      this.#shown > 0 &&
      this.#paper.insertAt(this.#before.length + this.#shown, this.#insert.slice(this.#shown, end));
    if (!inPlace) this.#paper.render(this.#before + this.#insert.slice(0, end) + this.#after);
    // The slice's layout, which the frame would take anyway, is counted in the step.
    void this.#root.offsetHeight;
    this.#size = nextStepSize(end - this.#shown, performance.now() - started);
    this.#shown = end;
    if (end >= this.#insert.length) {
      this.#events.ondone();
      return;
    }
    this.#events.onprogress(end / this.#insert.length);
    this.#cancel = afterNextFrame(() => this.#step());
  }
}
