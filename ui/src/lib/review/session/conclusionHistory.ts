import { strandedFileIDs } from '../model/attachments';
import { takeScan } from '../model/snapshot';
import type { ConclusionHistoryEntry, ReviewSnapshot } from '../model/types';
import { pushBounded, typingStep, TYPING_PAUSE_MS } from './undoHistory';

/**
 * The conclusion's undo and redo over a session's state, where the entries
 * live: one entry per burst of typing and one per other change, a reading's
 * entry holding what the reading replaced. Files that only dropped entries
 * referenced are discarded. It changes the state in place and never
 * publishes; the session does.
 */
export class ConclusionHistory {
  readonly #state: () => ReviewSnapshot;
  readonly #now: () => number;
  readonly #discard: (id: string) => void;
  /** When the last keystroke of the open burst of typing came; null when none is open. */
  #burstAt: number | null = null;

  constructor(state: () => ReviewSnapshot, now: () => number, discard: (id: string) => void) {
    this.#state = state;
    this.#now = now;
    this.#discard = discard;
  }

  /** The conclusion typed from `old` to `text`: a keystroke within a burst joins the burst's entry. */
  recordEdit(old: string, text: string): void {
    const now = this.#now();
    const step = typingStep(old, text);
    const joinsBurst = step === 'key' && this.#burstAt !== null && now - this.#burstAt <= TYPING_PAUSE_MS;
    if (!joinsBurst) {
      const state = this.#state();
      state.undoHistory = pushBounded(state.undoHistory, { body: old });
      this.#clearRedo();
    }
    this.#burstAt = step === null ? null : now;
  }

  /** A change that is not typing: the next keystroke starts a burst of its own. */
  endBurst(): void {
    this.#burstAt = null;
  }

  /** A reading's entry, made before the reading replaced the state, once the reading is in place. */
  recordReading(entry: ConclusionHistoryEntry): void {
    const state = this.#state();
    state.undoHistory = pushBounded(state.undoHistory, entry);
    this.#burstAt = null;
    this.#clearRedo();
  }

  /**
   * Takes the entry to go back (or forward) to and puts the present state in
   * the opposite history; undefined when there is none. The caller restores
   * the entry.
   */
  travel(direction: 'undo' | 'redo'): ConclusionHistoryEntry | undefined {
    const state = this.#state();
    const from = direction === 'undo' ? state.undoHistory : state.redoHistory;
    const entry = from.at(-1);
    if (entry === undefined) return undefined;
    const remaining = from.slice(0, -1);
    const opposite: ConclusionHistoryEntry = { body: state.conclusionOverride ?? '' };
    if (entry.scan) opposite.scan = takeScan(state);
    if (direction === 'undo') {
      state.undoHistory = remaining;
      state.redoHistory = [...state.redoHistory, opposite];
    } else {
      state.redoHistory = remaining;
      state.undoHistory = pushBounded(state.undoHistory, opposite);
    }
    return entry;
  }

  /** Empties both histories and discards the files only they referenced. */
  clear(): void {
    const state = this.#state();
    const dropped = [...state.undoHistory, ...state.redoHistory];
    state.undoHistory = [];
    state.redoHistory = [];
    this.#discardUnreferenced(dropped);
  }

  /** Empties the redo history and discards the files only its entries referenced. */
  #clearRedo(): void {
    const state = this.#state();
    const dropped = state.redoHistory;
    if (dropped.length === 0) return;
    state.redoHistory = [];
    this.#discardUnreferenced(dropped);
  }

  #discardUnreferenced(dropped: readonly ConclusionHistoryEntry[]): void {
    const state = this.#state();
    for (const id of strandedFileIDs(
      dropped,
      [...state.undoHistory, ...state.redoHistory],
      state.attachments,
    )) {
      this.#discard(id);
    }
  }
}
