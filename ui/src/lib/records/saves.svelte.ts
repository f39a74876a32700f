import { SvelteMap } from 'svelte/reactivity';
import { commandErrorMessage } from '$lib/host/errors';
import type { Lifetime } from '$lib/lifetime';

/** What a save changes: the physician's data, the signature, the preferences, the clinics, a patient. */
export type SaveKind = 'profile' | 'signature' | 'preferences' | 'clinic' | 'patient';

/** A failed save the screen that started it was no longer there to show. */
export interface SaveNotice {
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

/**
 * The saves of the signed-in session. A save belongs to the session, not to the screen that
 * started it: it runs to its end after the screen has gone, and its failure goes back to that
 * screen while it is there, else to the shell's notices, wherever the physician then is.
 */
export class SessionSaves {
  readonly #session: Lifetime;
  // How many saves of each kind are out.
  readonly #running = new SvelteMap<SaveKind, number>();
  readonly #notices = new SvelteMap<SaveKind, SaveNotice>();

  constructor(session: Lifetime) {
    this.#session = session;
  }

  /** Some save of `kind` is out: a screen that shows its record takes no other meanwhile. */
  running(kind: SaveKind): boolean {
    return this.#running.has(kind);
  }

  /** The failures no screen was there to show, oldest first. */
  get notices(): readonly SaveNotice[] {
    return [...this.#notices.values()];
  }

  dismiss(kind: SaveKind): void {
    this.#notices.delete(kind);
  }

  /**
   * Runs the save `body` within the session. The returned promise settles as the body does
   * while `screen` lasts; once it has ended the promise never settles, and a failure becomes a
   * notice instead.
   */
  run<T>(kind: SaveKind, screen: Lifetime, body: () => Promise<T>): Promise<T> {
    let sent: Promise<T>;
    try {
      sent = body();
    } catch (failure) {
      sent = Promise.reject(failure);
    }
    return screen.answer(this.#session.answer(this.track(kind, screen, sent)));
  }

  /**
   * Counts `outcome` as a save of `kind` until it settles, and makes its failure a notice when
   * `shownBy` (what would show it) has ended by then. A save of a kind replaces its notice.
   */
  track<T>(kind: SaveKind, shownBy: Lifetime | null, outcome: Promise<T>): Promise<T> {
    this.#notices.delete(kind);
    this.#running.set(kind, (this.#running.get(kind) ?? 0) + 1);
    const finished = () => {
      const left = (this.#running.get(kind) ?? 1) - 1;
      if (left > 0) this.#running.set(kind, left);
      else this.#running.delete(kind);
    };
    outcome.then(finished, (failure: unknown) => {
      finished();
      if (!(shownBy?.alive ?? false) && this.#session.alive)
        this.#notices.set(kind, { kind, title: NOTICE_TITLES[kind], message: commandErrorMessage(failure) });
    });
    return outcome;
  }
}
