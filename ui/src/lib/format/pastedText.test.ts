import { describe, expect, it } from 'vitest';
import WRITER_COPY from './fixtures/writer-clipboard.html?raw';
import { htmlText, pastedText } from './pastedText';

// What LibreOffice Writer put on the clipboard for a copy of a whole formatted document (a
// heading, paragraphs, a line break, a bulleted list and a table), read back with xclip.

function clipboard(items: Record<string, string>): Pick<DataTransfer, 'getData'> {
  return { getData: (type: string) => items[type] ?? '' };
}

describe('the text of a copy in HTML', () => {
  it('reads a word processor’s copy line by line', () => {
    expect(htmlText(WRITER_COPY).split('\n')).toEqual([
      'Ultrassonografia da tireoide',
      'Tireoide de dimensões normais, contornos regulares e parênquima homogêneo.',
      'Lobo direito sem nódulos.',
      'Lobo esquerdo sem nódulos.',
      '- Istmo de espessura normal.',
      '- Ausência de linfonodos suspeitos.',
      'Lobo\tVolume',
      'Direito\t6,2 cm³',
      'Esquerdo\t5,8 cm³',
      'Conclusão: exame dentro da normalidade.',
    ]);
  });

  it.each<[string, string, string]>([
    [
      'an office copy with its conditional comments, its fragment marks and a blank paragraph',
      '<html><head><style>p.MsoNormal{mso-style-parent:"";}</style></head><body><!--StartFragment-->' +
        '<p class=MsoNormal>Fígado<o:p></o:p></p><!--[if !supportLists]--><p class=MsoNormal>&nbsp;</p>' +
        '<p class=MsoNormal style="mso-list:l0">Baço</p><!--EndFragment--></body></html>',
      'Fígado\n\nBaço',
    ],
    ['a numbered list from its start', '<ol start="3"><li>um</li><li>dois</li></ol>', '3. um\n4. dois'],
    ['preformatted text keeps its spaces and lines', '<pre>a  b\n  c</pre>', 'a  b\n  c'],
    ['a no-break space and a tab inside text stay', '<p>73,2&nbsp;mm\tok</p>', '73,2\u00a0mm ok'],
    [
      'scripts, styles and frames bring no text',
      '<p>a<script>b</script><style>c</style><iframe>d</iframe></p>',
      'a',
    ],
    ['inline elements stay on the line', '<p>um <b>dois</b> <i>três</i></p>', 'um dois três'],
    [
      'a space WebKit kept as a no-break space in its copy is a space',
      '<p>contornos regulares e<span class="Apple-converted-space">\u00a0</span><b>parênquima</b>.</p>' +
        '<p>a<span class="Apple-converted-space">\u00a0 </span>\nb</p>',
      'contornos regulares e parênquima.\na b',
    ],
    ['two line breaks leave an empty line', '<p>a<br><br>b</p>', 'a\n\nb'],
  ])('%s', (_case, html, text) => {
    expect(htmlText(html)).toBe(text);
  });

  it('runs nothing and fetches nothing it reads', async () => {
    const fetched: string[] = [];
    const observer = new PerformanceObserver((list) => fetched.push(...list.getEntries().map((e) => e.name)));
    observer.observe({ type: 'resource', buffered: false });
    const marker = '__pastedScriptRan';
    const html =
      `<p>Texto<img src="http://127.0.0.1:9/x.png" onerror="window.${marker}=1"></p>` +
      `<script>window.${marker}=1</script><iframe src="http://127.0.0.1:9/"></iframe>` +
      `<a href="javascript:window.${marker}=1">link</a><p style="background:url(http://127.0.0.1:9/y)">fim</p>`;
    expect(htmlText(html)).toBe('Texto\nlink\nfim');
    await new Promise((resolve) => setTimeout(resolve, 50));
    observer.disconnect();
    expect((window as unknown as Record<string, unknown>)[marker]).toBeUndefined();
    expect(fetched).toEqual([]);
  });
});

describe('what a paste brings', () => {
  it.each<[string, Record<string, string>, string]>([
    [
      'the plain text, when there is one, over the HTML',
      { 'text/plain': 'simples', 'text/html': '<p>rico</p>' },
      'simples',
    ],
    ['the HTML’s text when it comes alone', { 'text/html': '<p>um</p><p>dois</p>' }, 'um\ndois'],
    ['nothing for a picture alone', { 'image/png': 'x' }, ''],
    ['line ends as the paper has them', { 'text/plain': 'a\r\nb\rc' }, 'a\nb\nc'],
    ['letters composed', { 'text/plain': 'Jose\u0301 da Silva' }, 'José da Silva'],
    ['letters composed from HTML too', { 'text/html': '<p>Jose\u0301</p>' }, 'José'],
    [
      'tabs, no-break spaces, zero-width characters and emoji as they are',
      { 'text/plain': 'a\tb\u00a0c\u200bd 🙂' },
      'a\tb\u00a0c\u200bd 🙂',
    ],
  ])('%s', (_case, items, text) => {
    expect(pastedText(clipboard(items))).toBe(text);
  });
});
