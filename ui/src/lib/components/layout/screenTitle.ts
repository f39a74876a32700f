import { focusWhenRendered } from '$lib/focus/focusWhenRendered';
import { nameWindowAfter } from './windowTitle';

/** The heading of the shell's screen, which takes the focus (tabindex -1) when the screen changes. */
export const SCREEN_TITLE_ID = 'screen-title';

/**
 * Keyboard and screen-reader users continue from the new screen's title, once the change has
 * rendered it (a screen the gates have just let through renders its shell later); without this
 * the focus falls to the page's body and nothing is announced. The window is named after it,
 * which is what announces the new screen.
 */
export async function focusScreenTitle(): Promise<void> {
  if (await focusWhenRendered(SCREEN_TITLE_ID, { always: true }))
    nameWindowAfter(document.getElementById(SCREEN_TITLE_ID));
}

/** The same, after a change that took a while: only when the focus was lost meanwhile, never taken back. */
export async function refocusScreenTitle(): Promise<void> {
  if (await focusWhenRendered(SCREEN_TITLE_ID, { since: null }))
    nameWindowAfter(document.getElementById(SCREEN_TITLE_ID));
}
