import { afterEach, describe, expect, it } from 'vitest';
import { readText, renderLines, selectionOffsets } from './paperDom';
import { PaperLines } from './paperLines';

const TEXT = 'ABDOME TOTAL\nFígado: 140 mm\n\nBaço normal\n- vesícula';

function rendered(text = TEXT): { root: HTMLDivElement; paper: PaperLines } {
  const root = document.createElement('div');
  document.body.append(root);
  const paper = new PaperLines(root);
  paper.render(text);
  return { root, paper };
}

function freshHtml(text: string): string {
  const root = document.createElement('div');
  renderLines(root, text);
  return root.innerHTML;
}

const block = (root: HTMLElement, index: number) => root.children[index] as HTMLElement;
const caretAt = (node: Node, offset: number) => document.getSelection()!.collapse(node, offset);

afterEach(() => document.body.replaceChildren());

// What engines do to the blocks while the physician types, pastes or drags.
const EDITS: Array<[string, (root: HTMLElement) => void]> = [
  [
    'typing into a line',
    (root) => {
      const text = block(root, 3).firstChild as Text;
      text.appendData(' e homogêneo');
      caretAt(text, text.length);
    },
  ],
  [
    'typing after a bold label',
    (root) => {
      const rest = block(root, 1).lastChild as Text;
      rest.insertData(0, '1');
      caretAt(rest, 1);
    },
  ],
  [
    'typing that makes a line a measurement',
    (root) => {
      const text = block(root, 3).firstChild as Text;
      text.replaceData(4, 0, ':');
      caretAt(text, 5);
    },
  ],
  [
    'a text node split in two',
    (root) => {
      const text = block(root, 3).firstChild as Text;
      text.splitText(4);
      caretAt(block(root, 3).lastChild!, 0);
    },
  ],
  [
    'a break inside a block',
    (root) => {
      const target = block(root, 3);
      target.insertBefore(document.createElement('br'), target.firstChild!.nextSibling);
      target.append(document.createTextNode('nova'));
      caretAt(target.lastChild!, 4);
    },
  ],
  [
    'a block the engine added',
    (root) => {
      const line = document.createElement('p');
      line.textContent = 'Rins tópicos';
      root.insertBefore(line, block(root, 4));
      caretAt(line.firstChild!, 4);
    },
  ],
  [
    'two lines merged',
    (root) => {
      const merged = block(root, 4);
      block(root, 3).append(...merged.childNodes);
      merged.remove();
      caretAt(block(root, 3).lastChild!, 2);
    },
  ],
  [
    'text left outside the blocks',
    (root) => {
      const loose = document.createTextNode('solto');
      root.append(loose);
      caretAt(loose, 5);
    },
  ],
  [
    'a style an engine left',
    (root) => {
      block(root, 0).style.color = 'red';
      caretAt(block(root, 0).firstChild!, 3);
    },
  ],
];

describe('the paper lines after an edit', () => {
  it.each(EDITS)('%s: read, offsets and render agree with reading everything', (_, edit) => {
    const { root, paper } = rendered();
    edit(root);
    const text = paper.read();
    expect(text).toBe(readText(root));
    expect(paper.selection()).toEqual(selectionOffsets(root));

    const caret = paper.selection()!.start;
    paper.render(text);
    paper.placeCaret(caret);
    expect(root.innerHTML).toBe(freshHtml(text));
    expect(paper.selection()).toEqual({ start: caret, end: caret });

    // And it goes on in step with the next keystroke.
    const anchor = document.getSelection()!.anchorNode as Text;
    anchor.insertData(document.getSelection()!.anchorOffset, 'z');
    expect(paper.read()).toBe(readText(root));
    paper.render(paper.read());
    expect(root.innerHTML).toBe(freshHtml(readText(root)));
  });

  it('keeps the blocks a keystroke did not touch', () => {
    const { root, paper } = rendered();
    const before = [...root.children];
    (block(root, 3).firstChild as Text).replaceData(4, 0, ':');
    paper.render(paper.read());
    const after = [...root.children];
    expect(after.filter((kept, index) => kept !== before[index])).toEqual([after[3]]);
    expect(after[3]).toHaveAttribute('data-kind', 'measurement');
  });

  it('renders a text given from outside as a whole', () => {
    const { root, paper } = rendered();
    const text = 'Baço: 98 mm\n' + TEXT;
    paper.render(text);
    expect(root.innerHTML).toBe(freshHtml(text));
    expect(paper.read()).toBe(text);
    paper.placeCaret(text.length);
    expect(paper.selection()).toEqual({ start: text.length, end: text.length });
  });

  it('finds the block of every offset, clamped to the text', () => {
    const { root, paper } = rendered();
    expect(paper.lineAt(0)).toEqual({ block: block(root, 0), within: 0 });
    expect(paper.lineAt('ABDOME TOTAL\n'.length + 3)).toEqual({ block: block(root, 1), within: 3 });
    expect(paper.lineAt('ABDOME TOTAL\nFígado: 140 mm\n'.length)).toEqual({
      block: block(root, 2),
      within: 0,
    });
    expect(paper.lineAt(10_000)).toEqual({ block: block(root, 4), within: '- vesícula'.length });
  });
});

describe('a text put into the rendered lines in place', () => {
  it.each<[string, number, string]>([
    ['lines before the first', 0, 'LAUDO\nBaço: 98 mm\n'],
    ['inside a bold label, splitting it', 'ABDOME TOTAL\nFíg'.length, 'ado\nVesícula: normal\nFíg'],
    ['at the end of a line, with no line break', 'ABDOME TOTAL'.length, ' SUPERIOR'],
    ['into the empty line', 'ABDOME TOTAL\nFígado: 140 mm\n'.length, 'Rins tópicos\n\n'],
    ['after the last', TEXT.length, '\nCONCLUSÃO:\nNormal.'],
  ])('%s: the blocks and the text are those of a fresh render', (_, offset, insert) => {
    const { root, paper } = rendered();
    const split = paper.lineAt(offset)!.block;
    const untouched = [...root.children].filter((kept) => kept !== split);
    const expected = TEXT.slice(0, offset) + insert + TEXT.slice(offset);
    expect(paper.insertAt(offset, insert)).toBe(true);
    expect(root.innerHTML).toBe(freshHtml(expected));
    expect(paper.read()).toBe(expected);
    // The blocks of the other lines are the same nodes, so the engine's state in them survives.
    expect(untouched.every((kept) => kept.isConnected)).toBe(true);
    paper.placeCaret(offset + insert.length);
    expect(paper.selection()).toEqual({ start: offset + insert.length, end: offset + insert.length });
    // And the lines go on in step with the next keystroke.
    (block(root, 0).firstChild as Text).appendData('!');
    expect(paper.read()).toBe(readText(root));
  });

  it('does nothing once the engine changed a block, and the render after it agrees', () => {
    const { root, paper } = rendered();
    (block(root, 3).firstChild as Text).appendData(' e homogêneo');
    const html = root.innerHTML;
    expect(paper.insertAt(0, 'LAUDO\n')).toBe(false);
    expect(root.innerHTML).toBe(html);
    const text = `LAUDO\n${readText(root)}`;
    paper.render(text);
    expect(root.innerHTML).toBe(freshHtml(text));
  });
});
