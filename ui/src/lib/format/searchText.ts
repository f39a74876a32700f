/** Texts as searches compare them: no diacritics, trimmed, pt-BR lower case. */
export function normalizeSearchText(text: string): string {
  return text
    .normalize('NFD')
    .replace(/\p{Mn}/gu, '')
    .trim()
    .toLocaleLowerCase('pt-BR');
}

const collator = new Intl.Collator('pt-BR');

/** pt-BR collation, for sorting texts shown to the physician. */
export function compareTextsBr(a: string, b: string): number {
  return collator.compare(a, b);
}
