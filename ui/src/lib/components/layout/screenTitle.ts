import { focusWhenRendered } from '$lib/focus/focusWhenRendered';

/** The heading of the shell's screen, which takes the focus (tabindex -1) when the screen changes. */
export const SCREEN_TITLE_ID = 'screen-title';

/**
 * Keyboard and screen-reader users continue from the new screen's title, once the change has
 * rendered it (a screen the gates have just let through renders its shell later); without this
 * the focus falls to the page's body and nothing is announced.
 */
export async function focusScreenTitle(): Promise<void> {
  await focusWhenRendered(SCREEN_TITLE_ID, { always: true });
}

/** The same, after a change that took a while: only when the focus was lost meanwhile, never taken back. */
export async function refocusScreenTitle(): Promise<void> {
  await focusWhenRendered(SCREEN_TITLE_ID, { since: null });
}
