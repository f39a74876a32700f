import { formatCpf, isValidCpf } from '$lib/format';
import { maskBrazilianDate, parseBrazilianDate } from './patientText';

export const BIRTHDATE_INCOMPLETE_MESSAGE = 'Complete a data de nascimento.';
export const BIRTHDATE_INVALID_MESSAGE = 'Informe uma data de nascimento válida.';
export const CPF_INCOMPLETE_MESSAGE = 'Complete os 11 dígitos do CPF.';
export const CPF_INVALID_MESSAGE = 'CPF inválido.';

/**
 * What one keystroke in the birth-date or CPF input does: the text shown, the
 * local error, and the value to store. A value of undefined leaves the stored
 * value as it was, null clears it.
 */
export interface TypedInput {
  text: string;
  error: string | null;
  value: string | null | undefined;
}

export function typedBirthDate(input: string): TypedInput {
  const text = maskBrazilianDate(input);
  if (text === '') return { text, error: null, value: null };
  const iso = parseBrazilianDate(text);
  if (iso === null) {
    return {
      text,
      error: text.length < 10 ? BIRTHDATE_INCOMPLETE_MESSAGE : BIRTHDATE_INVALID_MESSAGE,
      value: undefined,
    };
  }
  return { text, error: null, value: iso };
}

export function cpfInputError(text: string): string | null {
  const digits = text.replace(/\D/g, '');
  if (digits === '' || isValidCpf(digits)) return null;
  return digits.length < 11 ? CPF_INCOMPLETE_MESSAGE : CPF_INVALID_MESSAGE;
}

export function typedCpf(input: string): TypedInput {
  const text = formatCpf(input);
  const digits = text.replace(/\D/g, '');
  if (digits === '') return { text, error: null, value: null };
  const error = cpfInputError(text);
  return error === null ? { text, error, value: digits } : { text, error, value: undefined };
}
