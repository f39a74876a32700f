/**
 * The review's history keys: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo (⌘ on
 * a Mac keyboard). Read by the key's letter, then by its place, so that a
 * layout that moves Z or Y still has them; AltGr (Ctrl+Alt) is a character.
 */
export function historyKey(event: KeyboardEvent): 'undo' | 'redo' | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const key = event.key.length === 1 ? event.key.toLowerCase() : '';
  const letter =
    key !== '' && /\p{L}/u.test(key) ? key : event.code === 'KeyZ' ? 'z' : event.code === 'KeyY' ? 'y' : '';
  if (letter === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (letter === 'y' && !event.shiftKey) return 'redo';
  return null;
}
