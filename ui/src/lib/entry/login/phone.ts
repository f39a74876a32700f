/** Keeps the national digits of a typed or pasted phone number: a leading 55 of a full international number goes. */
export function nationalPhoneDigits(typed: string): string {
  let digits = typed.replace(/\D/g, '');
  if (digits.length === 13 && digits.startsWith('55')) digits = digits.slice(2);
  return digits.slice(0, 11);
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

/** Counts the national digits left of the caret in the raw text of the field. */
export function nationalDigitsBeforeCaret(raw: string, caret: number): number {
  const before = raw.slice(0, caret).replace(/\D/g, '').length;
  const all = raw.replace(/\D/g, '');
  const dropped = all.length === 13 && all.startsWith('55') ? 2 : 0;
  return Math.max(0, before - dropped);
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
