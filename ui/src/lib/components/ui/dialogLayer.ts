/**
 * Whether a dialog locks the page's scroll: no. The page itself never scrolls (each screen
 * scrolls in an area of its own), and bits-ui's lock restyles the body (its overflow and pointer
 * events), which has the engine restyle and lay out again the whole screen behind the dialog as
 * it opens and as it closes: some 30 ms over the largest form on a machine without a GPU. The
 * dialog's overlay already takes every pointer outside it.
 */
export const LOCKS_PAGE_SCROLL = false;
