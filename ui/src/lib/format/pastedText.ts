import { composedText } from './composedText';

// What a paste brings as the report's plain text. A word processor offers its
// copy as text/plain and text/html; some offer HTML alone, whose text and lines
// are read here without running or fetching anything.

// Elements whose content is no text of the document.
const SKIPPED = new Set([
  'HEAD',
  'TITLE',
  'STYLE',
  'SCRIPT',
  'NOSCRIPT',
  'TEMPLATE',
  'IFRAME',
  'OBJECT',
  'EMBED',
  'SVG',
  'MATH',
  'SELECT',
  'BUTTON',
]);

// Elements that stand on lines of their own.
const BLOCKS = new Set([
  'ADDRESS',
  'ARTICLE',
  'ASIDE',
  'BLOCKQUOTE',
  'BODY',
  'CAPTION',
  'DD',
  'DETAILS',
  'DIV',
  'DL',
  'DT',
  'FIELDSET',
  'FIGCAPTION',
  'FIGURE',
  'FOOTER',
  'FORM',
  'H1',
  'H2',
  'H3',
  'H4',
  'H5',
  'H6',
  'HEADER',
  'HR',
  'LI',
  'MAIN',
  'NAV',
  'OL',
  'P',
  'PRE',
  'SECTION',
  'SUMMARY',
  'TABLE',
  'TBODY',
  'TFOOT',
  'THEAD',
  'TR',
  'UL',
]);

/** HTML's white space, which collapses; a no-break space is text and stays. */
const COLLAPSIBLE = /[ \t\n\r\f]+/gu;

class LineWriter {
  readonly lines: string[] = [];
  #line = '';
  // A line with only a tab or a bullet begun on it is still empty.
  #started = false;

  text(text: string, preformatted: boolean): void {
    if (preformatted) {
      const parts = text.replace(/\r\n?/gu, '\n').split('\n');
      parts.forEach((part, index) => {
        if (index > 0) this.breakLine();
        this.#line += part;
        if (part !== '') this.#started = true;
      });
      return;
    }
    let collapsed = text.replace(COLLAPSIBLE, ' ');
    if (!this.#started || /[ \t]$/u.test(this.#line)) collapsed = collapsed.replace(/^ /u, '');
    if (collapsed === '') return;
    this.#line += collapsed;
    this.#started = true;
  }

  /** A list item's number or dash, at the start of its line. */
  startItem(marker: string): void {
    if (this.#started) this.breakLine();
    this.#line = marker;
  }

  /** A table cell after the first: a tab between it and the one before. */
  nextCell(): void {
    this.#line = `${this.#line.replace(/ +$/u, '')}\t`;
    this.#started = true;
  }

  /** A `<br>`: the line ends, empty or not. */
  breakLine(): void {
    this.lines.push(this.#line.replace(/ +$/u, ''));
    this.#line = '';
    this.#started = false;
  }

  /** A block's edge: the line ends if any text is on it; a list item's marker waits for its text. */
  endBlock(): void {
    if (this.#started) this.breakLine();
  }

  finish(): string[] {
    this.endBlock();
    return this.lines;
  }
}

function listMarker(item: Element): string {
  const list = item.parentElement;
  if (list?.tagName !== 'OL') return '- ';
  const start = Number.parseInt(list.getAttribute('start') ?? '1', 10);
  const index = [...list.children].filter((child) => child.tagName === 'LI').indexOf(item);
  return `${(Number.isFinite(start) ? start : 1) + index}. `;
}

// Inside a table cell, paragraphs stay on the row's line.
function walk(node: Node, out: LineWriter, preformatted: boolean, inCell: boolean): void {
  if (node.nodeType === Node.TEXT_NODE) {
    out.text(node.nodeValue ?? '', preformatted);
    return;
  }
  if (node.nodeType !== Node.ELEMENT_NODE) return;
  const element = node as Element;
  const tag = element.tagName.toUpperCase();
  if (SKIPPED.has(tag)) return;
  if (tag === 'BR') {
    out.breakLine();
    return;
  }
  // WebKit's copy keeps a space that would collapse as a no-break space in a span of this
  // class: it is an ordinary space.
  if (tag === 'SPAN' && element.classList.contains('Apple-converted-space')) {
    out.text((element.textContent ?? '').replace(/\u00a0/gu, ' '), preformatted);
    return;
  }
  const cell = tag === 'TD' || tag === 'TH';
  const block = BLOCKS.has(tag) && !inCell;
  if (block) out.endBlock();
  if (tag === 'LI') out.startItem(listMarker(element));
  if (cell && element.previousElementSibling !== null) out.nextCell();
  const inside = preformatted || tag === 'PRE' || tag === 'TEXTAREA';
  for (let child = element.firstChild; child !== null; child = child.nextSibling)
    walk(child, out, inside, inCell || cell);
  if (block) out.endBlock();
}

/**
 * The text of an HTML copy, one line per paragraph, heading, list item, table
 * row and line break. The HTML is read into a document of its own, which has
 * no window: nothing in it runs, loads or is fetched.
 */
export function htmlText(html: string): string {
  const doc = new DOMParser().parseFromString(html, 'text/html');
  const out = new LineWriter();
  walk(doc.body ?? doc.documentElement, out, false, false);
  const lines = out.finish().map((line) => (/^[\s\u00a0]*$/u.test(line) ? '' : line));
  while (lines.length > 0 && lines[0] === '') lines.shift();
  while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  return lines.join('\n');
}

/** A text's line ends as the paper has them (LF), and its letters composed. */
export function plainText(text: string): string {
  return composedText(text.replace(/\r\n?/gu, '\n'));
}

/**
 * The plain text a paste brings: its text/plain when it has one, else the text
 * of its text/html, else nothing (a picture alone pastes nothing).
 */
export function pastedText(data: Pick<DataTransfer, 'getData'>): string {
  const plain = data.getData('text/plain');
  if (plain !== '') return plainText(plain);
  const html = data.getData('text/html');
  return html === '' ? '' : plainText(htmlText(html));
}
