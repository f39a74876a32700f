/** How a line of the report is shown on the paper. */
export type EditorLineKind = 'space' | 'list' | 'measurement' | 'heading' | 'paragraph';

const LIST_START = /^(?:- |• |\d+\. )/u;
const LETTER = /\p{L}/u;
const CONCLUSION_HEADING = /^(?:CONCLUSÃO|IMPRESSÃO DIAGNÓSTICA):$/u;

function wordCount(text: string): number {
  return text.split(/\s+/u).filter((word) => word !== '').length;
}

/** Whether a text has at most `limit` code points, counting them only when its length leaves it open. */
function atMostCodePoints(text: string, limit: number): boolean {
  if (text.length <= limit) return true;
  // A code point takes one or two code units.
  if (text.length > 2 * limit) return false;
  return [...text].length <= limit;
}

export function classifyEditorLine(line: string): EditorLineKind {
  const t = line.trim();
  if (t === '') return 'space';
  if (LIST_START.test(t)) return 'list';
  if (t.includes(':') && !t.endsWith(':')) return 'measurement';
  // Counted in code points, as a physician counts characters.
  if (atMostCodePoints(t, 100)) {
    if (t.endsWith(':') && wordCount(t) <= 6) return 'heading';
    if (LETTER.test(t) && t === t.toUpperCase()) return 'heading';
  }
  return 'paragraph';
}

/** A measurement line's bold label: the text up to and including its first colon. */
export function measurementLabelLength(line: string): number {
  return line.indexOf(':') + 1;
}

/**
 * The offset of the first line that is only the conclusion's heading with its
 * colon ("CONCLUSÃO:", "Impressão diagnóstica:"), or null.
 */
export function findConclusionSection(body: string): number | null {
  let offset = 0;
  for (const line of body.split('\n')) {
    if (CONCLUSION_HEADING.test(line.trim().toUpperCase())) return offset;
    offset += line.length + 1;
  }
  return null;
}

/** Adds dictated text to a text, with one space between them unless the text already ends in one. */
export function appendTranscript(base: string, addition: string): string {
  if (addition === '') return base;
  if (base === '' || /\s$/u.test(base)) return base + addition;
  return `${base} ${addition}`;
}
