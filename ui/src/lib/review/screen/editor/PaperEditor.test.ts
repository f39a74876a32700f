import { render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import PaperEditor from './PaperEditor.svelte';
import { readText, renderLines, selectionOffsets } from './paperDom';

const BEFORE = 'ABDOME TOTAL\n';
const AFTER = 'Fígado: normal';

// 1,500 lines, some 60 kB: shown over a few frames. Copied from a Windows word processor
// (CRLF), its letters decomposed.
const PASTED_LINES = Array.from({ length: 1500 }, (_, i) =>
  i % 50 === 0 ? `SEÇÃO ${i}` : `Medida ${i}: ${i} mm, ecotextura homoge\u0302nea`,
);
const PASTED = PASTED_LINES.join('\r\n');
const COMPOSED = PASTED_LINES.join('\n').normalize('NFC');

function paste(box: HTMLElement, text: string): Event {
  const event = new Event('paste', { bubbles: true, cancelable: true });
  Object.defineProperty(event, 'clipboardData', {
    value: { getData: (type: string) => (type === 'text/plain' ? text : '') },
  });
  box.dispatchEvent(event);
  return event;
}

function typed(box: HTMLElement): Event {
  const event = new InputEvent('beforeinput', {
    inputType: 'insertText',
    data: 'x',
    bubbles: true,
    cancelable: true,
  });
  box.dispatchEvent(event);
  return event;
}

function freshHtml(text: string): string {
  const root = document.createElement('div');
  renderLines(root, text);
  return root.innerHTML;
}

function pasteIntoTheMiddle() {
  const onchange = vi.fn();
  const onselection = vi.fn();
  const view = render(PaperEditor, { value: BEFORE + AFTER, onchange, onselection });
  const box = screen.getByRole('textbox', { name: 'Laudo' });
  box.focus();
  document.getSelection()!.collapse(box.children[1]!, 0);
  const event = paste(box, PASTED);
  return { view, box, onchange, onselection, event };
}

afterEach(() => document.body.replaceChildren());

describe('a long paste into the paper', () => {
  it('gives the review the whole text at once and shows it a slice per frame, the paper busy', async () => {
    const { view, box, onchange, onselection, event } = pasteIntoTheMiddle();
    const whole = BEFORE + COMPOSED + AFTER;
    expect(event.defaultPrevented).toBe(true);
    expect(onchange.mock.calls).toEqual([[whole]]);
    await view.rerender({ value: whole });

    expect(screen.getByRole('status')).toHaveTextContent('Inserindo o texto colado…');
    expect(box).toHaveAttribute('aria-busy', 'true');
    // Nothing typed, pasted or cut lands in a paper that shows only part of its text.
    expect(typed(box).defaultPrevented).toBe(true);
    expect(paste(box, 'mais').defaultPrevented).toBe(true);
    expect(onchange).toHaveBeenCalledTimes(1);
    // The slices come after frames: the first frame shows the busy paper.
    expect(readText(box)).toBe(BEFORE + AFTER);
    await waitFor(() => expect(readText(box).length).toBeGreaterThan((BEFORE + AFTER).length));
    expect(readText(box).length).toBeLessThan(whole.length);

    await waitFor(() => expect(box).not.toHaveAttribute('aria-busy'), { timeout: 10_000 });
    expect(screen.queryByRole('status')).toBeNull();
    expect(box.innerHTML).toBe(freshHtml(whole));
    const caret = (BEFORE + COMPOSED).length;
    expect(document.activeElement).toBe(box);
    expect(selectionOffsets(box)).toEqual({ start: caret, end: caret });
    expect(onselection).toHaveBeenLastCalledWith(caret);
    expect(typed(box).defaultPrevented).toBe(false);
    expect(onchange).toHaveBeenCalledTimes(1);
  });

  it('stops at an undo and shows the text undone, for good', async () => {
    const { view, box } = pasteIntoTheMiddle();
    await view.rerender({ value: BEFORE + COMPOSED + AFTER });
    await waitFor(() => expect(readText(box).length).toBeGreaterThan((BEFORE + AFTER).length));
    await view.rerender({ value: BEFORE + AFTER });
    expect(box).not.toHaveAttribute('aria-busy');
    expect(screen.queryByRole('status')).toBeNull();
    expect(box.innerHTML).toBe(freshHtml(BEFORE + AFTER));
    // The frames that would have shown the next slices change nothing.
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(box.innerHTML).toBe(freshHtml(BEFORE + AFTER));
  });

  it('shows a short paste at once', async () => {
    const onchange = vi.fn();
    render(PaperEditor, { value: '', onchange });
    const box = screen.getByRole('textbox', { name: 'Laudo' });
    box.focus();
    paste(box, PASTED_LINES.slice(0, 100).join('\r\n'));
    expect(box.innerHTML).toBe(freshHtml(PASTED_LINES.slice(0, 100).join('\n').normalize('NFC')));
    expect(box).not.toHaveAttribute('aria-busy');
  });
});
