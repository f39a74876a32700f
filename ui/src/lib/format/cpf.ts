function cpfDigits(text: string): string {
  return text.replace(/\D/g, '').slice(0, 11);
}

/**
 * 000.000.000-00 as the digits are typed. A separator is added only once a
 * digit follows it, so deleting back over a "." or "-" is never undone.
 */
export function formatCpf(text: string): string {
  const digits = cpfDigits(text);
  let formatted = digits.slice(0, 3);
  if (digits.length > 3) formatted += `.${digits.slice(3, 6)}`;
  if (digits.length > 6) formatted += `.${digits.slice(6, 9)}`;
  if (digits.length > 9) formatted += `-${digits.slice(9)}`;
  return formatted;
}

function checkDigit(digits: string, count: number): number {
  let sum = 0;
  for (let i = 0; i < count; i += 1) sum += Number(digits[i]) * (count + 1 - i);
  const digit = (sum * 10) % 11;
  return digit === 10 ? 0 : digit;
}

export function isValidCpf(text: string): boolean {
  const digits = cpfDigits(text);
  if (digits.length !== 11 || /^(\d)\1{10}$/.test(digits)) return false;
  return checkDigit(digits, 9) === Number(digits[9]) && checkDigit(digits, 10) === Number(digits[10]);
}

/** What is wrong with a CPF as typed; null when it is empty or valid. */
export function cpfError(text: string): string | null {
  const digits = cpfDigits(text);
  if (text.trim() === '') return null;
  if (digits.length < 11) return 'Complete os 11 dígitos do CPF.';
  return isValidCpf(digits) ? null : 'CPF inválido.';
}
