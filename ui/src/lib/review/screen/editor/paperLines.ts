import {
  blockText,
  buildLine,
  lineAt,
  offsetInBlock,
  offsetOf,
  placeCaretIn,
  readText,
  renderLines,
  selectionOffsets,
  showsLine,
} from './paperDom';

/**
 * The paper's lines kept in step with its blocks, so that a keystroke reads
 * and renders only the blocks it touched: a mutation observer tells which
 * ones the engine changed since the last render. Whenever anything else
 * changed (a block added or removed by the engine, text left outside the
 * blocks) everything is read and rendered as from scratch.
 */
export class PaperLines {
  readonly #root: HTMLElement;
  readonly #observer: MutationObserver;
  // What the blocks showed at the last render, one line per block; the lines
  // of touched blocks are brought up to date as they are read.
  #lines: string[] = [];
  #blocks: HTMLElement[] = [];
  #index = new Map<Node, number>();
  #text = '';
  // The blocks changed since the last render, or null when the blocks
  // themselves may no longer be the rendered ones.
  #touched: Set<number> | null = null;

  constructor(root: HTMLElement) {
    this.#root = root;
    this.#observer = new MutationObserver((records) => this.#note(records));
    this.#observer.observe(root, { childList: true, characterData: true, attributes: true, subtree: true });
  }

  disconnect(): void {
    this.#observer.disconnect();
  }

  /** The text the editor holds. */
  read(): string {
    const touched = this.#collect();
    if (touched === null) return readText(this.#root);
    if (touched.size === 0) return this.#text;
    for (const index of touched) {
      const line = blockText(this.#blocks[index]!);
      if (line === null) {
        this.#touched = null;
        return readText(this.#root);
      }
      this.#lines[index] = line;
    }
    this.#text = this.#lines.join('\n');
    return this.#text;
  }

  /** Brings the blocks to the lines of `text`. */
  render(text: string): void {
    const touched = this.#collect();
    if (touched !== null && text === this.#text) {
      for (const index of touched) this.#rebuild(index);
    } else {
      renderLines(this.#root, text);
      this.#blocks = [...this.#root.children] as HTMLElement[];
      this.#lines = text.split('\n');
      this.#index = new Map(this.#blocks.map((block, index) => [block, index]));
      this.#text = text;
    }
    // What rendering itself changed is not the engine's.
    this.#observer.takeRecords();
    this.#touched = new Set();
  }

  /**
   * Puts `insert` into the rendered text at `offset`, building only the lines
   * it makes: the blocks before and after are neither compared nor touched.
   * False, with nothing done, when the engine has changed the blocks since
   * the last render; `render` then brings them to the text.
   */
  insertAt(offset: number, insert: string): boolean {
    const touched = this.#collect();
    if (touched === null || touched.size > 0 || offset < 0 || offset > this.#text.length) return false;
    let index = 0;
    let start = 0;
    while (index < this.#lines.length - 1 && start + this.#lines[index]!.length < offset) {
      start += this.#lines[index]!.length + 1;
      index += 1;
    }
    const line = this.#lines[index]!;
    const within = offset - start;
    const made = (line.slice(0, within) + insert + line.slice(within)).split('\n');
    const doc = this.#root.ownerDocument;
    const fresh: HTMLElement[] = made.map((text) => buildLine(doc, text));
    const old = this.#blocks[index]!;
    const kept = made[0] === line && showsLine(old, line);
    if (kept) old.after(...fresh.slice(1));
    else old.replaceWith(...fresh);
    if (kept) fresh[0] = old;
    this.#lines.splice(index, 1, ...made);
    this.#blocks.splice(index, 1, ...fresh);
    // The blocks after the new ones moved down: their indices are counted again.
    for (let at = index; at < this.#blocks.length; at += 1) this.#index.set(this.#blocks[at]!, at);
    if (!kept) this.#index.delete(old);
    this.#text = this.#text.slice(0, offset) + insert + this.#text.slice(offset);
    this.#observer.takeRecords();
    return true;
  }

  /** The offset in the text of a DOM position inside the editor. */
  offsetOf(node: Node, offset: number): number {
    const touched = this.#collect();
    const index = this.#blockOf(node);
    if (touched === null || index === null || [...touched].some((changed) => changed < index))
      return offsetOf(this.#root, node, offset);
    let before = 0;
    for (let line = 0; line < index; line += 1) before += this.#lines[line]!.length + 1;
    return before + offsetInBlock(this.#blocks[index]!, node, offset);
  }

  /** The selection's start and end in the text, or null when it lies outside. */
  selection(): { start: number; end: number } | null {
    return selectionOffsets(this.#root, (node, offset) => this.offsetOf(node, offset));
  }

  /** The block holding a text offset. */
  lineAt(offset: number): { block: HTMLElement; within: number } | null {
    const touched = this.#collect();
    if (touched === null || touched.size > 0) return lineAt(this.#root, offset);
    let remaining = Math.max(0, offset);
    for (const [index, line] of this.#lines.entries()) {
      if (remaining <= line.length || index === this.#lines.length - 1)
        return { block: this.#blocks[index]!, within: Math.min(remaining, line.length) };
      remaining -= line.length + 1;
    }
    return null;
  }

  /** Puts the caret at a text offset (clamped to the text). */
  placeCaret(offset: number): void {
    const target = this.lineAt(offset);
    if (target !== null) placeCaretIn(target.block, target.within);
  }

  #collect(): Set<number> | null {
    this.#note(this.#observer.takeRecords());
    return this.#touched;
  }

  #note(records: MutationRecord[]): void {
    for (const record of records) {
      if (this.#touched === null) return;
      // The editor's own attributes are not its text.
      if (record.type === 'attributes' && record.target === this.#root) continue;
      const index = this.#blockOf(record.target);
      if (index === null) this.#touched = null;
      else this.#touched.add(index);
    }
  }

  /** The index of the rendered block holding a node, or null when it is in none. */
  #blockOf(node: Node): number | null {
    let top = node;
    while (top.parentNode !== null && top.parentNode !== this.#root) top = top.parentNode;
    if (top.parentNode !== this.#root) return null;
    return this.#index.get(top) ?? null;
  }

  /** Builds a touched block again when it is not exactly what its line makes. */
  #rebuild(index: number): void {
    const block = this.#blocks[index]!;
    const line = this.#lines[index]!;
    if (showsLine(block, line)) return;
    const fresh = buildLine(this.#root.ownerDocument, line);
    block.replaceWith(fresh);
    this.#blocks[index] = fresh;
    this.#index.delete(block);
    this.#index.set(fresh, index);
  }
}
