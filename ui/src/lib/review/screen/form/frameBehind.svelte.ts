/**
 * A value the form shows one painted frame behind the value it follows: a keystroke's frame
 * shows the typed character alone, and the fields it brings or takes away follow in the frame
 * after it. On a computer without a GPU the engine repaints, in one frame, everything between
 * the field typed into and the scroll bar (whose thumb a change of the form's height moves),
 * so a keystroke that also changed the fields would wait for most of the window to be drawn
 * again. `flush` shows the latest value at once, for what must act on the form as it now is
 * (a Tab moves the focus by the fields the form holds).
 */
export class FrameBehind<T> {
  shown = $state.raw() as T;
  readonly #latest: () => T;
  #pending = false;
  #closed = false;

  constructor(latest: () => T) {
    this.#latest = latest;
    this.shown = latest();
  }

  /** Called when the latest value may have changed: it is shown after the next painted frame. */
  follow(): void {
    if (this.#pending || this.#closed) return;
    this.#pending = true;
    // An animation frame runs before its paint; the task it posts runs after it.
    requestAnimationFrame(() => setTimeout(() => this.flush()));
  }

  /** Shows the latest value now. */
  flush(): void {
    this.#pending = false;
    if (this.#closed) return;
    this.shown = this.#latest();
  }

  /** The form is gone: nothing scheduled changes it any more. */
  close(): void {
    this.#closed = true;
  }
}
