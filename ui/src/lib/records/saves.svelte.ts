import { SvelteMap } from 'svelte/reactivity';
import { commandErrorMessage } from '$lib/host/errors';
import type { Lifetime } from '$lib/lifetime';

/** What a save changes: the physician's data, the signature, the preferences, the clinics, a patient. */
export type SaveKind = 'profile' | 'signature' | 'preferences' | 'clinic' | 'patient';

/** The record a save writes, for its notice: a key of its own and the name the physician knows it by. */
export interface SavedRecord {
  key: string;
  name: string;
}

/** A failed save the screen that started it was no longer there to show. */
export interface SaveNotice {
  /** One notice per record: a later failure of the same record replaces it. */
  key: string;
  kind: SaveKind;
  title: string;
  message: string;
}

const NOTICE_TITLES: Readonly<Record<SaveKind, string>> = {
  profile: 'Seus dados não foram salvos',
  signature: 'Sua assinatura não foi salva',
  preferences: 'A referência preferida não foi salva',
  clinic: 'A alteração da clínica não foi salva',
  patient: 'O cadastro da paciente não foi salvo',
};

function noticeTitle(kind: SaveKind, record: SavedRecord | undefined): string {
  const name = record?.name.trim() ?? '';
  if (name === '') return NOTICE_TITLES[kind];
  if (kind === 'patient') return `O cadastro de ${name} não foi salvo`;
  if (kind === 'clinic') return `A alteração de ${name} não foi salva`;
  return NOTICE_TITLES[kind];
}

/**
 * The saves of the signed-in session. A save belongs to the session, not to the screen that
 * started it: it runs to its end after the screen has gone, and its failure goes back to that
 * screen while it is there, else to the shell's notices, wherever the physician then is.
 */
export class SessionSaves {
  readonly #session: Lifetime;
  // How many saves of each kind are out.
  readonly #running = new SvelteMap<SaveKind, number>();
  readonly #notices = new SvelteMap<string, SaveNotice>();

  constructor(session: Lifetime) {
    this.#session = session;
  }

  /** Some save of `kind` is out: a screen that shows its record takes no other meanwhile. */
  running(kind: SaveKind): boolean {
    return this.#running.has(kind);
  }

  /** The failures no screen was there to show, oldest first; each stays until it is closed. */
  get notices(): readonly SaveNotice[] {
    return [...this.#notices.values()];
  }

  dismiss(key: string): void {
    this.#notices.delete(key);
  }

  /**
   * Runs the save `body` of `record` (the kind's one record when none is named) within the
   * session. The returned promise settles as the body does while `screen` lasts; once it has
   * ended the promise never settles, and a failure becomes a notice instead.
   */
  run<T>(kind: SaveKind, screen: Lifetime, body: () => Promise<T>, record?: SavedRecord): Promise<T> {
    let sent: Promise<T>;
    try {
      sent = body();
    } catch (failure) {
      sent = Promise.reject(failure);
    }
    return screen.answer(this.#session.answer(this.track(kind, screen, sent, record)));
  }

  /**
   * Counts `outcome` as a save of `kind` until it settles, and makes its failure a notice of
   * `record` when `shownBy` (what would show it) has ended by then.
   */
  track<T>(kind: SaveKind, shownBy: Lifetime | null, outcome: Promise<T>, record?: SavedRecord): Promise<T> {
    this.#running.set(kind, (this.#running.get(kind) ?? 0) + 1);
    const finished = () => {
      const left = (this.#running.get(kind) ?? 1) - 1;
      if (left > 0) this.#running.set(kind, left);
      else this.#running.delete(kind);
    };
    outcome.then(finished, (failure: unknown) => {
      finished();
      if (!(shownBy?.alive ?? false) && this.#session.alive) {
        const key = `${kind}:${record?.key ?? ''}`;
        // Shown again as the newest: it moves to the end.
        this.#notices.delete(key);
        this.#notices.set(key, {
          key,
          kind,
          title: noticeTitle(kind, record),
          message: commandErrorMessage(failure),
        });
      }
    });
    return outcome;
  }
}
