import type { MenuAction } from '$lib/components/ui';

/**
 * The one actions menu of a long list, opened for the row that asks: a menu mounted in every
 * row cost the page more than the row itself.
 */
export class RowMenuState {
  #anchor = $state.raw<HTMLElement | null>(null);
  #owner = $state<string | null>(null);
  #items = $state.raw<readonly MenuAction[]>([]);

  get anchor(): HTMLElement | null {
    return this.#anchor;
  }

  /** The key of the row whose menu is open, null while it is closed. */
  get owner(): string | null {
    return this.#owner;
  }

  get items(): readonly MenuAction[] {
    return this.#items;
  }

  show(owner: string, anchor: HTMLElement, items: readonly MenuAction[]): void {
    this.#owner = owner;
    this.#anchor = anchor;
    this.#items = items;
  }

  /** Closed: the menu lets go of its row's button and actions. */
  close(): void {
    this.#owner = null;
    this.#anchor = null;
    this.#items = [];
  }
}
