import { afterEach, describe, expect, it, vi } from 'vitest';
import { readHtmlOnlyPastes } from './fieldPaste';

function paste(target: HTMLElement, items: Record<string, string>): Event {
  const event = new Event('paste', { bubbles: true, cancelable: true });
  Object.defineProperty(event, 'clipboardData', { value: { getData: (type: string) => items[type] ?? '' } });
  target.dispatchEvent(event);
  return event;
}

let stop: () => void = () => undefined;
afterEach(() => {
  stop();
  document.body.replaceChildren();
});

describe('a paste into a field', () => {
  it.each<[string, 'input' | 'textarea', string]>([
    ['a one-line input takes the HTML’s lines as one', 'input', 'Maria José da Silva'],
    ['a text area keeps its lines', 'textarea', 'Maria\nJosé da Silva'],
  ])('%s', (_case, tag, text) => {
    stop = readHtmlOnlyPastes(document);
    const field = document.createElement(tag);
    field.value = '[]';
    document.body.append(field);
    field.setSelectionRange(1, 1);
    const typed = vi.fn();
    field.addEventListener('input', () => typed(field.value));
    const event = paste(field, { 'text/html': '<p>Maria</p><p>Jose\u0301 da Silva</p>' });
    expect(event.defaultPrevented).toBe(true);
    expect(typed).toHaveBeenCalledWith(`[${text}]`);
  });

  it('leaves a paste with plain text to the engine', () => {
    stop = readHtmlOnlyPastes(document);
    const field = document.createElement('input');
    document.body.append(field);
    const event = paste(field, { 'text/plain': 'simples', 'text/html': '<p>rico</p>' });
    expect(event.defaultPrevented).toBe(false);
    expect(field.value).toBe('');
  });
});
