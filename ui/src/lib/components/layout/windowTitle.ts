/** What the window is called when no screen has named it (the sign-in, the start). */
export const PROGRAM_NAME = 'Quillora';

/**
 * Names the window after the screen now shown ("Pacientes — Quillora"), from the text of its
 * title. The host gives the page's title to the window, and a screen reader says a window's new
 * name: Orca with WebKitGTK says nothing when the focus moves to a heading, nor what a live
 * region in the page receives, so a new screen would otherwise be silent. The same name again
 * changes nothing, so a screen is announced once.
 */
export function nameWindowAfter(title: Element | null): void {
  const text = title instanceof HTMLElement ? (title.innerText || title.textContent || '').trim() : '';
  setWindowTitle(text);
}

/** The window's name for a screen of that title; the program's own name alone for none. */
export function setWindowTitle(screen: string): void {
  if (typeof document === 'undefined') return;
  const folded = screen.replace(/\s+/g, ' ').trim();
  const next = folded === '' || folded === PROGRAM_NAME ? PROGRAM_NAME : `${folded} — ${PROGRAM_NAME}`;
  if (document.title !== next) document.title = next;
}
