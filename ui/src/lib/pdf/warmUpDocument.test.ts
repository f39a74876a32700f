// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { openWarmUpDocument } from '../../test/legacyPdfjs';
import { warmUpDocument } from './warmUpDocument';

describe('the warm-up document', () => {
  it('points every cross-reference entry at its object, and ends at its table', () => {
    const text = new TextDecoder().decode(warmUpDocument());
    const table = /xref\n0 (\d+)\n0000000000 65535 f \n((?:\d{10} 00000 n \n)+)/.exec(text);
    expect(table).not.toBeNull();
    const offsets = table![2]!
      .trim()
      .split('\n')
      .map((entry) => Number(entry.slice(0, 10)));
    expect(offsets).toHaveLength(Number(table![1]) - 1);
    offsets.forEach((offset, index) => expect(text.startsWith(`${index + 1} 0 obj\n`, offset)).toBe(true));
    expect(Number(/startxref\n(\d+)\n%%EOF\n$/.exec(text)?.[1])).toBe(text.indexOf('xref\n'));
  });

  it('is read by the renderer itself as one page with its text in both fonts', async () => {
    const { task } = await openWarmUpDocument();
    try {
      const document = await task.promise;
      expect(document.numPages).toBe(1);
      const page = await document.getPage(1);
      const { items } = await page.getTextContent();
      const shown = items.flatMap((item) => ('str' in item && item.str !== '' ? [item.str] : []));
      expect(shown).toEqual(['Laudo de ultrassonografia', 'Paciente', 'Conclusao']);
      expect(page.getViewport({ scale: 1 })).toMatchObject({ width: 595, height: 842 });
    } finally {
      await task.destroy();
    }
  });
});
