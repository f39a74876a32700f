import { bridgeError, NATIVE_HOST_UNAVAILABLE } from './errors';
import { shellInternals, type ChannelItem, type ShellInternals } from './shell';

/** How a channel travels inside a command's arguments. */
export interface ChannelReference {
  __channel__: number;
}

function isIndex(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;
}

/**
 * A stream of events from the host. The shell may deliver items out of order;
 * the handler sees messages strictly by index from 0, and the callback is
 * released once the end marker and everything before it have arrived.
 */
export class Channel<T = unknown> {
  readonly id: number;
  readonly reference: ChannelReference;
  #shell: ShellInternals;
  #onmessage: (message: T) => void;
  #next = 0;
  #held = new Map<number, T>();
  #endIndex: number | null = null;
  #closed = false;
  #draining = false;

  constructor(onmessage: (message: T) => void, shell: ShellInternals | null = shellInternals()) {
    if (shell === null) throw bridgeError(NATIVE_HOST_UNAVAILABLE);
    this.#shell = shell;
    this.#onmessage = onmessage;
    this.id = shell.transformCallback((item) => this.#receive(item), false);
    this.reference = { __channel__: this.id };
  }

  get closed(): boolean {
    return this.#closed;
  }

  /** Lets the channel be passed to invoke as is when the shell serializes arguments as JSON. */
  toJSON(): ChannelReference {
    return this.reference;
  }

  /** Stops listening, e.g. when the screen that made the channel goes away. */
  close(): void {
    if (this.#closed) return;
    this.#closed = true;
    this.#held.clear();
    this.#shell.unregisterCallback(this.id);
  }

  #receive(item: ChannelItem): void {
    if (this.#closed || typeof item !== 'object' || item === null || !isIndex(item.index)) return;
    if ('end' in item && item.end === true) {
      this.#endIndex ??= item.index;
    } else if ('message' in item && item.index >= this.#next && !this.#held.has(item.index)) {
      this.#held.set(item.index, item.message as T);
    }
    this.#drain();
  }

  #drain(): void {
    // A handler that makes the shell deliver synchronously must not reorder the queue.
    if (this.#draining) return;
    this.#draining = true;
    try {
      while (!this.#closed && this.#held.has(this.#next)) {
        const message = this.#held.get(this.#next) as T;
        this.#held.delete(this.#next);
        this.#next += 1;
        try {
          this.#onmessage(message);
        } catch (cause) {
          // One faulty message must not stall the ones behind it.
          console.error('channel handler failed', cause);
        }
      }
      if (this.#endIndex !== null && this.#next >= this.#endIndex) this.close();
    } finally {
      this.#draining = false;
    }
  }
}
