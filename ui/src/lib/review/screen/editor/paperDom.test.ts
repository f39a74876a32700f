import { afterEach, describe, expect, it } from 'vitest';
import { offsetOf, placeCaret, readText, renderLines, selectionOffsets } from './paperDom';

function editorWith(html: string): HTMLDivElement {
  const root = document.createElement('div');
  root.innerHTML = html; // a test fixture: the shapes engines leave behind after editing
  document.body.append(root);
  return root;
}

afterEach(() => document.body.replaceChildren());

describe('rendering lines', () => {
  it('builds one block per line with the measurement label in bold, from text only', () => {
    const root = editorWith('');
    renderLines(root, 'ABDOME TOTAL\nFígado: 140 mm\n\n- <b>vesícula</b>');
    expect(root.innerHTML).toBe(
      '<div data-kind="heading">ABDOME TOTAL</div>' +
        '<div data-kind="measurement"><strong>Fígado:</strong> 140 mm</div>' +
        '<div data-kind="space"><br></div>' +
        '<div data-kind="list">- &lt;b&gt;vesícula&lt;/b&gt;</div>',
    );
    expect(readText(root)).toBe('ABDOME TOTAL\nFígado: 140 mm\n\n- <b>vesícula</b>');
  });

  it('keeps the blocks whose kind and text did not change and removes surplus ones', () => {
    const root = editorWith('');
    renderLines(root, 'Um\nDois: 2\nTrês\nQuatro');
    const [one, two, three] = [...root.children];
    renderLines(root, 'Um\nDois: 22\nTrês');
    expect(root.children).toHaveLength(3);
    expect(root.children[0]).toBe(one);
    expect(root.children[1]).not.toBe(two);
    expect(root.children[2]).toBe(three);
    // The same text of another kind is built again.
    renderLines(root, 'Um:\nDois: 22\nTrês');
    expect(root.children[0]).not.toBe(one);
    expect(root.children[0]).toHaveAttribute('data-kind', 'heading');
  });

  it('rebuilds only a line put in or taken out, keeping the blocks after it', () => {
    const root = editorWith('');
    renderLines(root, 'Um\nDois: 2\nTrês\nQuatro');
    const kept = [...root.children];
    expect(renderLines(root, 'Zero\nUm\nDois: 2\nTrês\nQuatro')).toBe(true);
    expect([...root.children].slice(1)).toEqual(kept);
    expect(renderLines(root, 'Zero\nUm\nTrês\nQuatro')).toBe(true);
    expect([...root.children].slice(1)).toEqual([kept[0], kept[2], kept[3]]);
    expect(readText(root)).toBe('Zero\nUm\nTrês\nQuatro');
    expect(renderLines(root, 'Zero\nUm\nTrês\nQuatro')).toBe(false);
  });

  const splitText = () => {
    const root = editorWith('<div data-kind="paragraph">Tex</div>');
    root.firstElementChild!.append(document.createTextNode('to'));
    return root;
  };
  it.each([
    [
      'a style an engine left',
      () => editorWith('<div data-kind="paragraph" style="color:red">Texto</div>'),
      'Texto',
    ],
    ['a split text node', splitText, 'Texto'],
    ['a line break after text', () => editorWith('<div data-kind="paragraph">Texto<br></div>'), 'Texto'],
    [
      'markup inside a bold label',
      () => editorWith('<div data-kind="measurement"><strong><i>DBP:</i></strong> 4</div>'),
      'DBP: 4',
    ],
  ])('rebuilds a block with %s', (_, make, line) => {
    const root = make();
    const before = root.firstElementChild;
    renderLines(root, line);
    expect(root.firstElementChild).not.toBe(before);
    const fresh = editorWith('');
    renderLines(fresh, line);
    expect(root.innerHTML).toBe(fresh.innerHTML);
  });
});

describe('reading what the engine left', () => {
  it.each([
    ['canonical blocks', '<div>a</div><div><br></div><div>b</div>', 'a\n\nb'],
    ['an empty editor', '', ''],
    ['a bold label typed into', '<div><strong>DBP:</strong> 45 mm</div>', 'DBP: 45 mm'],
    ['text left at the top level', 'solto<div>linha</div>', 'solto\nlinha'],
    ['a break that only closes a block', '<div>abc<br></div><div>d</div>', 'abc\nd'],
    ['breaks inside a block', '<div>abc<br>def<br><br></div>', 'abc\ndef\n'],
    ['line feeds inside text', '<div>abc\ndef</div>', 'abc\ndef'],
    ['carriage returns', '<div>abc\r\ndef</div>', 'abc\ndef'],
    [
      'pasted markup',
      '<div><span style="color:red"><b>Fígado</b> <i>normal</i></span></div><p>Baço</p>',
      'Fígado normal\nBaço',
    ],
    ['nested blocks', '<div><div>a</div><div>b</div></div>', 'a\nb'],
  ])('%s', (_, html, text) => {
    expect(readText(editorWith(html))).toBe(text);
  });
});

describe('caret offsets', () => {
  it('counts one code unit per line break and places the caret back at the same offset', () => {
    const root = editorWith('');
    const text = 'ABDOME\nDBP: 45 mm\n\n🩺 fim';
    renderLines(root, text);
    for (const offset of [0, 3, 6, 7, 11, 12, 17, 18, 19, 21, text.length]) {
      placeCaret(root, offset);
      expect(selectionOffsets(root)).toEqual({ start: offset, end: offset });
    }
    placeCaret(root, 500);
    expect(selectionOffsets(root)?.start).toBe(text.length);
  });

  it('puts the caret after a bold label into the plain rest', () => {
    const root = editorWith('');
    renderLines(root, 'DBP: 45 mm');
    placeCaret(root, 4);
    expect(document.getSelection()?.anchorNode?.parentElement?.tagName).toBe('DIV');
  });

  it('leaves a caret that is already in place, and moves one from the end of a bold label into the rest', () => {
    const root = editorWith('');
    renderLines(root, 'DBP: 45 mm');
    const [label, rest] = [root.querySelector('strong')!.firstChild!, root.firstElementChild!.lastChild!];
    const selection = document.getSelection()!;
    selection.collapse(rest, 0);
    const kept = selection.getRangeAt(0);
    placeCaret(root, 4);
    expect(selection.getRangeAt(0)).toBe(kept);
    selection.collapse(label, 4);
    placeCaret(root, 4);
    expect([selection.anchorNode, selection.anchorOffset]).toEqual([rest, 0]);
    selection.setBaseAndExtent(rest, 0, rest, 2);
    placeCaret(root, 4);
    expect(selection.isCollapsed).toBe(true);
    expect(selectionOffsets(root)).toEqual({ start: 4, end: 4 });
  });

  it('reads a position between two blocks as the start of the second line', () => {
    const root = editorWith('<div>ab</div><div>cd</div>');
    expect(offsetOf(root, root, 1)).toBe(3);
    expect(offsetOf(root, root, 0)).toBe(0);
  });

  it('counts the lines of blocks the engine left before the caret', () => {
    const root = editorWith('<div>abc<br>def</div><div><br></div><div><b>x</b>yz</div>');
    const last = root.lastElementChild!.lastChild!;
    expect(offsetOf(root, last, 1)).toBe('abc\ndef\n\nxy'.length);
    expect(offsetOf(root, root.lastElementChild!, 0)).toBe('abc\ndef\n\n'.length);
  });
});
