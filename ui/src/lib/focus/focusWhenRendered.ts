import { tick } from 'svelte';

/** An element by its id, or a function that finds it (a bound element, say). */
export type FocusTarget = string | (() => HTMLElement | null | undefined);

export interface FocusMove {
  /**
   * The element that held the focus when the move was asked for (by default, the focus now).
   * The move is made only while the focus is still there or was lost: a move that lands late,
   * on a busy machine, must never take the field the physician has gone to meanwhile.
   */
  since?: Element | null;
  /** Taken wherever the focus is (a new screen starts from its title); `since` is then not looked at. */
  always?: boolean;
  /** Brought into view first. */
  scroll?: boolean;
  /** Waits for the next frame even when the target is already there (what a change shows is laid out by then). */
  afterFrame?: boolean;
}

// A lazily loaded screen renders within a few frames; a target that never comes is left alone
// after about two seconds.
const MAX_FRAMES = 120;

/** The element that holds the focus now, if any. */
export function currentFocus(): Element | null {
  return typeof document === 'undefined' ? null : document.activeElement;
}

/** Whether the focus is still on `since`, or lost to the page's body, where a removed or disabled element leaves it. */
export function focusStayed(since: Element | null): boolean {
  const now = currentFocus();
  return now === since || now === null || now === document.body;
}

function find(target: FocusTarget): HTMLElement | null {
  const element = typeof target === 'string' ? document.getElementById(target) : target();
  return element?.isConnected ? element : null;
}

function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

function land(target: FocusTarget, scroll: boolean): boolean {
  const element = find(target);
  if (element === null) return false;
  if (scroll) element.scrollIntoView?.({ block: 'center' });
  element.focus();
  // A hidden, inert or still disabled element does not take it: tried again on the next frame.
  return document.activeElement === element;
}

/**
 * Moves the focus to the target once it has rendered and can take it: after an action that
 * removed or disabled the focused element, so that the focus is never left on the body (where
 * a screen reader says nothing). True when the focus landed there.
 */
export async function focusWhenRendered(target: FocusTarget, move: FocusMove = {}): Promise<boolean> {
  const since = move.since === undefined ? currentFocus() : move.since;
  const scroll = move.scroll ?? false;
  const allowed = () => move.always === true || focusStayed(since);
  await tick();
  if (!move.afterFrame) {
    if (!allowed()) return false;
    if (land(target, scroll)) return true;
  }
  for (let frame = 0; frame < MAX_FRAMES; frame += 1) {
    await nextFrame();
    if (!allowed()) return false;
    if (land(target, scroll)) return true;
  }
  return false;
}
