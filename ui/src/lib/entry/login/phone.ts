/**
 * How many digits at the start of a typed number are no part of the national
 * number: the trunk zero of a long-distance number ("041 98765-4321"), or the
 * 55 of a full international one.
 */
function leadingDigitsDropped(all: string): number {
  const zeros = /^0*/.exec(all)?.[0].length ?? 0;
  const rest = all.slice(zeros);
  return zeros + (rest.length === 13 && rest.startsWith('55') ? 2 : 0);
}

/** Keeps the national digits of a typed or pasted phone number. */
export function nationalPhoneDigits(typed: string): string {
  const all = typed.replace(/\D/g, '');
  return all.slice(leadingDigitsDropped(all)).slice(0, 11);
}

/** "(41) 99999-9999", built up as the digits come. */
export function formatPhone(digits: string): string {
  if (digits === '') return '';
  let text = `(${digits.slice(0, 2)}`;
  if (digits.length > 2) text += `) ${digits.slice(2, 7)}`;
  if (digits.length > 7) text += `-${digits.slice(7)}`;
  return text;
}

/** An area code without 0 followed by a mobile number beginning with 9. */
export function isCompletePhone(digits: string): boolean {
  return /^[1-9][0-9]9[0-9]{8}$/.test(digits);
}

export function phoneE164(digits: string): string {
  return `+55${digits}`;
}

/**
 * Why a number cannot be used, once it is typed out (11 digits, or 10 and the
 * field left); null while it is being typed or when it can.
 */
export function phoneProblem(digits: string, left: boolean): string | null {
  if (digits === '' || isCompletePhone(digits)) return null;
  if (digits.length < 10) return left ? 'Faltam dígitos: informe o DDD e os 9 dígitos do celular.' : null;
  if (digits.length === 10 && !left) return null;
  return 'Use um número de celular: o DDD e 9 dígitos, começando com 9.';
}

/** Counts the national digits left of the caret in the raw text of the field. */
export function nationalDigitsBeforeCaret(raw: string, caret: number): number {
  const before = raw.slice(0, caret).replace(/\D/g, '').length;
  return Math.max(0, before - leadingDigitsDropped(raw.replace(/\D/g, '')));
}

/** The caret position right after the given number of digits of the text (its end when it has fewer). */
export function caretAfterDigits(text: string, count: number): number {
  if (count <= 0) return 0;
  let seen = 0;
  for (let index = 0; index < text.length; index += 1) {
    if (/\d/.test(text[index] ?? '')) {
      seen += 1;
      if (seen === count) return index + 1;
    }
  }
  return text.length;
}
