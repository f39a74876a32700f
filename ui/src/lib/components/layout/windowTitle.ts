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

// The name waiting for its frame; the newest asked for wins.
let pending: string | null = null;

/**
 * The window's name for a screen of that title; the program's own name alone for none. It is
 * given once the page has drawn the frame after the focus moved: WebKitGTK sends a focus event
 * only as it brings its accessibility tree up to date, and a window renamed before that held
 * the title's focus event back until the tree was next read, so the focus a screen reader
 * followed stayed on a button of the screen just left.
 */
export function setWindowTitle(screen: string): void {
  if (typeof document === 'undefined') return;
  const folded = screen.replace(/\s+/g, ' ').trim();
  const next = folded === '' || folded === PROGRAM_NAME ? PROGRAM_NAME : `${folded} — ${PROGRAM_NAME}`;
  const waiting = pending !== null;
  pending = next;
  if (waiting) return;
  requestAnimationFrame(() =>
    setTimeout(() => {
      const name = pending;
      pending = null;
      if (name !== null && document.title !== name) document.title = name;
    }, 0),
  );
}
