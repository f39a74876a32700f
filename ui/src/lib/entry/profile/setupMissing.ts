import { CRM_PATTERN, nameWords } from '$lib/shell/flow/profileGate';
import { isBrazilianStateCode } from '$lib/format/brazilianStates';
import { isValidSignature, type SignatureStroke } from './signature';

export const NAME_MAX = 120;

export interface SetupForm {
  fullName: string;
  crm: string;
  crmUf: string;
  strokes: readonly SignatureStroke[];
}

/** A name the service accepts: two words or more, 5 to 120 characters once trimmed. */
export function isValidFullName(fullName: string): boolean {
  const trimmed = fullName.trim();
  const length = [...trimmed].length;
  return length >= 5 && length <= NAME_MAX && nameWords(trimmed).length >= 2;
}

/** What the form still lacks before it can be saved, in the order of the screen; empty when nothing. */
export function missingForSetup(form: SetupForm): string[] {
  const missing: string[] = [];
  if (!isValidFullName(form.fullName)) missing.push('o nome completo (nome e sobrenome)');
  if (!CRM_PATTERN.test(form.crm)) missing.push('o número do CRM');
  if (!isBrazilianStateCode(form.crmUf)) missing.push('o estado do CRM');
  if (form.strokes.length === 0) missing.push('a assinatura');
  else if (!isValidSignature({ strokes: [...form.strokes] }))
    missing.push('uma assinatura mais longa: a desenhada é curta demais');
  return missing;
}

/** The sentence shown beside the disabled button: "Para continuar, falta a, b e c." */
export function missingSentence(missing: readonly string[]): string {
  if (missing.length === 0) return '';
  const listed =
    missing.length === 1 ? missing[0] : `${missing.slice(0, -1).join(', ')} e ${missing[missing.length - 1]}`;
  return `Para continuar, falta ${listed}.`;
}
