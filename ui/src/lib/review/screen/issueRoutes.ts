import type { ValidationIssue } from '$lib/host/records/validation';
import type { Field } from '$lib/schema/document';
import { isReasonField } from '$lib/schema/fieldRules';
import { GA_DAYS_KEY, GA_WEEKS_KEY, IDENTITY_KEYS } from '../model/constants';

// Where each issue of a validation belongs on the review screen: under a field
// of the form, beside one of the inputs outside it, or among the notices.

export const CONCLUSION_KEY = 'conclusion_override';
export const FINDINGS_KEY = 'physician_findings';
export const CONCLUSION_ELEMENT_ID = 'technical-conclusion';
/** The patient block: the identification's inputs, or the patient it names. */
export const PATIENT_BLOCK_ID = 'review-content';

/** Keys that live outside the clinical form. */
export function isInlineKey(key: string): boolean {
  return (
    key.startsWith('technical.') ||
    key === CONCLUSION_KEY ||
    key === FINDINGS_KEY ||
    IDENTITY_KEYS.includes(key)
  );
}

/**
 * Keys a document review has on screen: the paper holds the conclusion (and
 * the findings), the patient step the identity where the patient is typed
 * there (a known patient is only named). It has no form and no technique
 * section.
 */
export function isDocumentKey(key: string, identityInputs: boolean): boolean {
  return key === CONCLUSION_KEY || key === FINDINGS_KEY || (identityInputs && IDENTITY_KEYS.includes(key));
}

export function isReferenceKey(key: string): boolean {
  return key.startsWith('references.');
}

/** The identifier of the element that shows a key outside the form. */
export function elementIdForKey(key: string): string {
  // The conclusion and the findings are one text on the screen.
  if (key === CONCLUSION_KEY || key === FINDINGS_KEY) return CONCLUSION_ELEMENT_ID;
  return key.replace(/[._]/g, '-');
}

export function withoutInfo(issues: readonly ValidationIssue[]): ValidationIssue[] {
  return issues.filter((issue) => issue.severity !== 'info');
}

/** Keys the service says are missing: the form shows them even when they would stay hidden. */
export function visibilityKeys(
  requirementIssues: readonly ValidationIssue[],
  issues: readonly ValidationIssue[],
  fields: ReadonlyMap<string, Field>,
): string[] {
  const keys: string[] = [];
  const add = (key: string) => {
    if (!keys.includes(key)) keys.push(key);
  };
  for (const issue of requirementIssues) {
    if (issue.target.route !== 'review') continue;
    for (const key of issue.target.field_keys) {
      const field = fields.get(key);
      if (field === undefined || !isReasonField(field)) add(key);
    }
  }
  for (const issue of issues) {
    if (issue.target.route === 'review') issue.target.field_keys.forEach(add);
  }
  return keys;
}

/** Errors that nothing on the screen shows: they are listed among the notices. */
export function generalIssues(
  issues: readonly ValidationIssue[],
  onScreen: (key: string) => boolean,
): ValidationIssue[] {
  return issues.filter(
    (issue) =>
      issue.severity === 'error' &&
      (issue.target.route !== 'review' ||
        issue.target.field_keys.length === 0 ||
        !issue.target.field_keys.some(onScreen)),
  );
}

export type IssueAction =
  | { kind: 'clinic'; label: 'Abrir Clínica' }
  | { kind: 'profile'; label: 'Abrir Perfil' }
  | { kind: 'patient'; label: 'Rever paciente' }
  | { kind: 'references'; label: 'Abrir referências'; key: string };

export function issueAction(issue: ValidationIssue): IssueAction | null {
  switch (issue.target.route) {
    case 'clinic':
      return { kind: 'clinic', label: 'Abrir Clínica' };
    case 'profile':
      return { kind: 'profile', label: 'Abrir Perfil' };
    case 'patient':
      return { kind: 'patient', label: 'Rever paciente' };
    default: {
      const key = issue.target.field_keys.find(isReferenceKey);
      return key === undefined ? null : { kind: 'references', label: 'Abrir referências', key };
    }
  }
}

/** The key the focus goes to after a refused check: the first error of the review that the screen can show. */
export function firstIssueKey(
  issues: readonly ValidationIssue[],
  focusable: (key: string) => boolean,
): string | null {
  for (const issue of issues) {
    if (issue.severity !== 'error' || issue.target.route !== 'review') continue;
    for (const raw of issue.target.field_keys) {
      const key = raw === GA_DAYS_KEY ? GA_WEEKS_KEY : raw;
      if (focusable(key)) return key;
    }
  }
  return null;
}
