import { classifyEditorLine, measurementLabelLength } from './lines';

// The paper's DOM: one block per line of the text, each marked with its kind.
// Lines are built from text nodes only, so nothing typed or pasted is ever
// read as markup. Offsets are UTF-16 code units with one per line break.

const BLOCK_TAGS = new Set(['DIV', 'P', 'LI', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'BLOCKQUOTE', 'PRE']);

function isBlock(node: Node): node is HTMLElement {
  return node.nodeType === Node.ELEMENT_NODE && BLOCK_TAGS.has((node as Element).tagName);
}

function isBreak(node: Node): boolean {
  return node.nodeType === Node.ELEMENT_NODE && (node as Element).tagName === 'BR';
}

/** One line's block as the paper shows it. */
export function buildLine(doc: Document, line: string): HTMLDivElement {
  const block = doc.createElement('div');
  const kind = classifyEditorLine(line);
  block.dataset.kind = kind;
  if (line === '') {
    block.append(doc.createElement('br'));
  } else if (kind === 'measurement') {
    const cut = measurementLabelLength(line);
    const label = doc.createElement('strong');
    label.append(doc.createTextNode(line.slice(0, cut)));
    block.append(label);
    if (cut < line.length) block.append(doc.createTextNode(line.slice(cut)));
  } else {
    block.append(doc.createTextNode(line));
  }
  return block;
}

const isText = (node: Node | null, data: string): boolean =>
  node?.nodeType === Node.TEXT_NODE && (node as Text).data === data;

/** Whether a block is exactly what `buildLine` makes of the line (no attribute but its kind). */
export function showsLine(node: ChildNode, line: string): boolean {
  if (node.nodeType !== Node.ELEMENT_NODE || (node as Element).tagName !== 'DIV') return false;
  const block = node as HTMLDivElement;
  const kind = classifyEditorLine(line);
  if (block.attributes.length !== 1 || block.dataset.kind !== kind) return false;
  const first = block.firstChild;
  if (line === '')
    return block.childNodes.length === 1 && first !== null && isBreak(first) && !first.hasChildNodes();
  if (kind !== 'measurement') return block.childNodes.length === 1 && isText(first, line);
  const cut = measurementLabelLength(line);
  const label = first as Element | null;
  const labelOk =
    label?.nodeType === Node.ELEMENT_NODE &&
    label.tagName === 'STRONG' &&
    label.attributes.length === 0 &&
    label.childNodes.length === 1 &&
    isText(label.firstChild, line.slice(0, cut));
  if (!labelOk) return false;
  return cut < line.length
    ? block.childNodes.length === 2 && isText(label.nextSibling, line.slice(cut))
    : block.childNodes.length === 1;
}

/**
 * Brings the editor's blocks to the lines of `text`: a block that already shows
 * its line is kept (so the browser's state in it survives), others are replaced,
 * surplus ones removed. The blocks kept at both ends are matched first, so a
 * line put in or taken out rebuilds only itself, not every line after it.
 * True when a block was added, replaced or removed.
 */
export function renderLines(root: HTMLElement, text: string): boolean {
  const doc = root.ownerDocument;
  const lines = text.split('\n');
  const blocks = [...root.childNodes];
  let start = 0;
  while (start < lines.length && start < blocks.length && showsLine(blocks[start]!, lines[start]!))
    start += 1;
  let lineEnd = lines.length;
  let blockEnd = blocks.length;
  while (lineEnd > start && blockEnd > start && showsLine(blocks[blockEnd - 1]!, lines[lineEnd - 1]!)) {
    lineEnd -= 1;
    blockEnd -= 1;
  }
  const after = blocks[blockEnd] ?? null;
  let changed = false;
  let next = start;
  for (let index = start; index < lineEnd; index += 1) {
    const line = lines[index]!;
    const block = next < blockEnd ? blocks[next]! : null;
    if (block !== null && showsLine(block, line)) {
      next += 1;
      continue;
    }
    changed = true;
    root.insertBefore(buildLine(doc, line), block ?? after);
    if (block !== null) {
      block.remove();
      next += 1;
    }
  }
  for (; next < blockEnd; next += 1) {
    changed = true;
    blocks[next]!.remove();
  }
  return changed;
}

/**
 * The lines of a container: text joins the current line, a line break ends
 * it (so a break that closes a block only holds it open), and a nested block
 * stands on lines of its own; a block with nothing in it is one empty line.
 */
function linesOf(container: Node, isRoot: boolean): string[] {
  const lines: string[] = [];
  let current: string | null = null;
  const walk = (node: Node): void => {
    for (let child = node.firstChild; child !== null; child = child.nextSibling) {
      if (child.nodeType === Node.TEXT_NODE) {
        current = (current ?? '') + (child as Text).data;
      } else if (isBreak(child)) {
        lines.push(current ?? '');
        current = null;
      } else if (isBlock(child)) {
        if (current !== null) lines.push(current);
        current = null;
        lines.push(...linesOf(child, false));
      } else {
        walk(child);
      }
    }
  };
  walk(container);
  if (current !== null) lines.push(current);
  return lines.length === 0 && !isRoot ? [''] : lines;
}

/**
 * What `linesOf(container, false)` gives, counted without building it: the
 * number of lines and their length in code units. Run for every line before
 * the caret on each keystroke, so it builds no strings.
 */
function countLines(container: Node): { lines: number; length: number } {
  let lines = 0;
  let length = 0;
  // The length of the line being read, or -1 when no line is open.
  let current = -1;
  const walk = (node: Node): void => {
    for (let child = node.firstChild; child !== null; child = child.nextSibling) {
      if (child.nodeType === Node.TEXT_NODE) {
        current = Math.max(current, 0) + (child as Text).length;
      } else if (isBreak(child)) {
        lines += 1;
        length += Math.max(current, 0);
        current = -1;
      } else if (isBlock(child)) {
        if (current >= 0) {
          lines += 1;
          length += current;
        }
        current = -1;
        const inner = countLines(child);
        lines += inner.lines;
        length += inner.length;
      } else {
        walk(child);
      }
    }
  };
  walk(container);
  if (current >= 0) {
    lines += 1;
    length += current;
  }
  return lines === 0 ? { lines: 1, length: 0 } : { lines, length };
}

/** The text the editor holds: its lines joined by line feeds, without carriage returns. */
export function readText(root: Node): string {
  return linesOf(root, true).join('\n').replaceAll('\r', '');
}

/**
 * The one line a block holds, or null when the engine left it holding more
 * than one (a break or a line feed inside it).
 */
export function blockText(block: Node): string | null {
  const lines = linesOf(block, false);
  if (lines.length !== 1) return null;
  const line = lines[0]!.replaceAll('\r', '');
  return line.includes('\n') ? null : line;
}

/** The offset of a DOM position inside a block from the block's start. */
export function offsetInBlock(block: Node, node: Node, offset: number): number {
  const range = block.ownerDocument!.createRange();
  range.setStart(block, 0);
  range.setEnd(node, offset);
  return readText(range.cloneContents()).length;
}

/** The offset in the editor's text of a DOM position inside it. */
export function offsetOf(root: HTMLElement, node: Node, offset: number): number {
  let top: Node = node;
  while (top.parentNode !== null && top.parentNode !== root) top = top.parentNode;
  if (node !== root && top.parentNode === root && isBlock(top)) {
    // The lines before the caret's block are read, not copied; only that block's part is.
    let before = 0;
    let lines = 0;
    for (let child = root.firstChild; child !== null && child !== top; child = child.nextSibling) {
      if (!isBlock(child)) return clonedOffset(root, node, offset);
      const counted = countLines(child);
      before += counted.length;
      lines += counted.lines;
    }
    return before + lines + offsetInBlock(top, node, offset);
  }
  return clonedOffset(root, node, offset);
}

function clonedOffset(root: HTMLElement, node: Node, offset: number): number {
  const range = root.ownerDocument.createRange();
  range.setStart(root, 0);
  range.setEnd(node, offset);
  const before = readText(range.cloneContents()).length;
  // Between two lines the position is the start of the second.
  const next = node === root && offset > 0 ? root.childNodes[offset] : undefined;
  return next !== undefined && isBlock(next) ? before + 1 : before;
}

/**
 * The selection's start and end in the editor's text, or null when it lies
 * outside; `offsetAt` reads a DOM position as a text offset.
 */
export function selectionOffsets(
  root: HTMLElement,
  offsetAt: (node: Node, offset: number) => number = (node, offset) => offsetOf(root, node, offset),
): { start: number; end: number } | null {
  const selection = root.ownerDocument.getSelection();
  if (selection === null || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  if (!root.contains(range.startContainer) || !root.contains(range.endContainer)) return null;
  const start = offsetAt(range.startContainer, range.startOffset);
  const end = range.collapsed ? start : offsetAt(range.endContainer, range.endOffset);
  return { start, end };
}

/** The block holding a text offset of a rendered editor. */
export function lineAt(root: HTMLElement, offset: number): { block: HTMLElement; within: number } | null {
  let remaining = Math.max(0, offset);
  let last: { block: HTMLElement; within: number } | null = null;
  for (let child = root.firstElementChild; child !== null; child = child.nextElementSibling) {
    const length = child.textContent?.length ?? 0;
    last = { block: child as HTMLElement, within: Math.min(remaining, length) };
    if (remaining <= length) return last;
    remaining -= length + 1;
  }
  return last;
}

/** Puts the caret at a text offset of a rendered editor (clamped to its text). */
export function placeCaret(root: HTMLElement, offset: number): void {
  const target = lineAt(root, offset);
  if (target !== null) placeCaretIn(target.block, target.within);
}

/** Puts the caret `within` code units into a block's text. */
export function placeCaretIn(block: HTMLElement, within: number): void {
  const doc = block.ownerDocument;
  const selection = doc.getSelection();
  if (selection === null) return;
  const texts: Text[] = [];
  const walker = doc.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  for (let text = walker.nextNode(); text !== null; text = walker.nextNode()) texts.push(text as Text);
  let position: [Node, number] = [block, 0];
  let remaining = within;
  for (const [index, text] of texts.entries()) {
    // At a boundary the caret goes into the next node: after a bold label, typing is plain.
    if (remaining < text.length || (remaining === text.length && index === texts.length - 1)) {
      position = [text, remaining];
      break;
    }
    remaining -= text.length;
  }
  // A caret already there stays: setting it again costs the engine a selection
  // change (layout, spelling, accessibility) on every keystroke.
  if (
    selection.rangeCount === 1 &&
    selection.isCollapsed &&
    selection.anchorNode === position[0] &&
    selection.anchorOffset === position[1]
  )
    return;
  const range = doc.createRange();
  range.setStart(position[0], position[1]);
  range.collapse(true);
  selection.removeAllRanges();
  selection.addRange(range);
}
