import type { ResolveReviewPatientInput } from '$lib/host/commands/patients';
import type { PatientRecord, ResolvedReviewPatient } from '$lib/host/records/patients';
import { hasValue, valueOf } from '$lib/schema/values';
import {
  BIRTHDATE_REQUIRED_MESSAGE,
  NAME_REQUIRED_MESSAGE,
  PATIENT_BIRTHDATE_KEY,
  PATIENT_CPF_KEY,
  PATIENT_NAME_KEY,
} from './constants';
import type { ReviewSeed, ReviewSnapshot } from './types';
import { copyJson, syncContextFromExtracted, trimOrNull, type ValueMap } from './values';

export const CPF_MISMATCH_WARNING = 'O CPF lido na planilha difere do cadastro selecionado.';
export const BIRTHDATE_MISMATCH_WARNING =
  'A data de nascimento lida na planilha difere do cadastro selecionado.';

export function nameMismatchWarning(readName: string): string {
  return `A planilha parece trazer o nome “${readName}”, diferente da paciente selecionada.`;
}

/**
 * Names as a person would compare them. Decomposed first: a precomposed "é"
 * has no combining mark to remove until NFD splits it into "e" and U+0301.
 */
export function comparableName(name: string): string {
  return name
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .trim()
    .replace(/\s+/g, ' ')
    .toLocaleLowerCase('pt-BR');
}

function readText(values: ValueMap, key: string): string | null {
  const value = valueOf(values, key);
  if (typeof value !== 'string' || value.trim() === '') return null;
  return value.trim();
}

function digits(text: string | null): string {
  return (text ?? '').replace(/\D/g, '');
}

/** Warnings for each identity value read from the exam's files that differs from the patient's record. */
export function comparePatientIdentity(
  read: ValueMap,
  patient: Pick<PatientRecord, 'full_name' | 'cpf' | 'birthdate'>,
): string[] {
  const warnings: string[] = [];
  const name = readText(read, PATIENT_NAME_KEY);
  if (name !== null && comparableName(name) !== comparableName(patient.full_name)) {
    warnings.push(nameMismatchWarning(name));
  }
  const cpf = readText(read, PATIENT_CPF_KEY);
  if (cpf !== null && digits(cpf) !== digits(patient.cpf)) warnings.push(CPF_MISMATCH_WARNING);
  const birthdate = readText(read, PATIENT_BIRTHDATE_KEY);
  if (birthdate !== null && birthdate.slice(0, 10) !== patient.birthdate.slice(0, 10)) {
    warnings.push(BIRTHDATE_MISMATCH_WARNING);
  }
  return warnings;
}

/**
 * The local errors with "required" set on a blank name or birth date and
 * cleared once it is filled; null when nothing changes. Only these messages
 * are cleared: another error of the input (a half-typed date) still stands.
 */
export function withRequiredIdentity(
  errors: Readonly<Record<string, string>>,
  extracted: ValueMap,
): Record<string, string> | null {
  const next = { ...errors };
  let changed = false;
  for (const [key, message] of [
    [PATIENT_NAME_KEY, NAME_REQUIRED_MESSAGE],
    [PATIENT_BIRTHDATE_KEY, BIRTHDATE_REQUIRED_MESSAGE],
  ] as const) {
    const blank = readText(extracted, key) === null;
    if (blank && valueOf(next, key) !== message) {
      next[key] = message;
      changed = true;
    } else if (!blank && valueOf(next, key) === message) {
      delete next[key];
      changed = true;
    }
  }
  return changed ? next : null;
}

/** What the service is asked to resolve the review's inline patient: the typed identity, and what was read with its proof. */
export function patientResolutionInput(
  state: Pick<ReviewSnapshot, 'context' | 'extracted' | 'extractedOriginal' | 'extractionProof'>,
  seed: Pick<ReviewSeed, 'patient' | 'reportKind'>,
): ResolveReviewPatientInput {
  const proof = trimOrNull(state.extractionProof);
  const patientId = valueOf(state.context, 'patient_id');
  return {
    patientId: typeof patientId === 'string' && patientId !== '' ? patientId : seed.patient.id,
    fullName: trimOrNull(valueOf(state.extracted, PATIENT_NAME_KEY)) ?? '',
    cpf: trimOrNull(valueOf(state.extracted, PATIENT_CPF_KEY)),
    birthdateIso: trimOrNull(valueOf(state.extracted, PATIENT_BIRTHDATE_KEY)) ?? '',
    reportKind: seed.reportKind,
    extractedOriginal: proof === null ? null : copyJson(state.extractedOriginal),
    extractionProof: proof,
  };
}

/** The review's state once the service resolved its patient: the record's identity replaces what was typed. */
export function withResolvedPatient(
  state: Pick<ReviewSnapshot, 'context' | 'extracted' | 'extractedOriginal'>,
  answer: ResolvedReviewPatient,
): Pick<ReviewSnapshot, 'patient' | 'extracted' | 'context' | 'extractionProof' | 'patientIdentityWarnings'> {
  const patient = copyJson(answer.patient);
  const values: ValueMap = {
    ...state.extracted,
    [PATIENT_NAME_KEY]: patient.full_name,
    [PATIENT_BIRTHDATE_KEY]: patient.birthdate,
  };
  if (hasValue(patient.cpf)) values[PATIENT_CPF_KEY] = patient.cpf;
  else delete values[PATIENT_CPF_KEY];
  return {
    patient,
    extracted: values,
    context: syncContextFromExtracted({ ...state.context, patient_id: patient.id }, values),
    extractionProof: answer.extraction_proof,
    patientIdentityWarnings: comparePatientIdentity(state.extractedOriginal, patient),
  };
}
