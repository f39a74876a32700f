import { htmlText, plainText } from './pastedText';

/**
 * A paste into a text input or text area that brings HTML alone (some word
 * processors copy so) takes the HTML's text; the engine would paste nothing.
 * A paste with plain text is left to the engine. Installed once, on the
 * document: every field of every screen is read the same way.
 */
export function readHtmlOnlyPastes(doc: Document): () => void {
  const onpaste = (event: ClipboardEvent) => {
    const field = event.target;
    if (!(field instanceof HTMLInputElement || field instanceof HTMLTextAreaElement)) return;
    // A date input has no text selection to replace.
    if (field.readOnly || field.disabled || event.defaultPrevented || field.selectionStart === null) return;
    const data = event.clipboardData;
    if (data === null || data.getData('text/plain') !== '') return;
    const html = data.getData('text/html');
    if (html === '') return;
    event.preventDefault();
    const read = plainText(htmlText(html));
    const text = field instanceof HTMLInputElement ? read.replace(/\n+/gu, ' ') : read;
    if (text === '') return;
    field.setRangeText(text, field.selectionStart, field.selectionEnd ?? field.selectionStart, 'end');
    field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste', data: text }));
  };
  doc.addEventListener('paste', onpaste, true);
  return () => doc.removeEventListener('paste', onpaste, true);
}
