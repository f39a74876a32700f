// A one-page document drawn once before the physician opens any PDF, so that the first report's
// copy finds the renderer's code compiled and its worker ready. It is made like the service's
// reports (text in the standard Helvetica and Helvetica-Bold, not embedded, and a rule), so that
// the same paths are taken.

const LINES = [
  ['F2', 18, 780, 'Laudo de ultrassonografia'],
  ['F1', 12, 752, 'Paciente'],
  ['F1', 11, 724, 'Conclusao'],
] as const;

/** The document's bytes, its cross-reference table computed from its objects. */
export function warmUpDocument(): Uint8Array {
  const content =
    LINES.map(([font, size, y, text]) => `BT /${font} ${size} Tf 56 ${y} Td (${text}) Tj ET`).join('\n') +
    '\n56 710 m 539 710 l S\n';
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R ' +
      '/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>',
    `<< /Length ${content.length} >>\nstream\n${content}endstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>',
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>',
  ];
  // Every character is ASCII, so string lengths are byte offsets.
  let text = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((object, index) => {
    offsets.push(text.length);
    text += `${index + 1} 0 obj\n${object}\nendobj\n`;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) text += `${String(offset).padStart(10, '0')} 00000 n \n`;
  text += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(text);
}
