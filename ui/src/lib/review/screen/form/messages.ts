import type { ValidationIssue } from '$lib/host/records/validation';

/** A value that the service derived for an empty field: why, and from which values. */
export interface DerivedFill {
  rationale: string;
  /** Each premise's field label (else its key) and its value as text. */
  premises: ReadonlyArray<{ label: string; text: string }>;
}

/** Issues by field key: each issue under every key it names. */
export type IssuesByField = ReadonlyMap<string, readonly ValidationIssue[]>;

/** Lists each issue under every key of its target, in order. */
export function groupIssuesByField(issues: readonly ValidationIssue[]): Map<string, ValidationIssue[]> {
  const byField = new Map<string, ValidationIssue[]>();
  for (const issue of issues) {
    for (const key of issue.target.field_keys) {
      const list = byField.get(key);
      if (list === undefined) byField.set(key, [issue]);
      else if (!list.includes(issue)) list.push(issue);
    }
  }
  return byField;
}

export function issuesOf(byField: IssuesByField, key: string): readonly ValidationIssue[] {
  return byField.get(key) ?? [];
}

export function errorMessages(issues: readonly ValidationIssue[]): string[] {
  return issues.filter((issue) => issue.severity === 'error').map((issue) => issue.message);
}

/** Messages of the issues that are not errors (warnings; info is left out before). */
export function noticeMessages(issues: readonly ValidationIssue[]): string[] {
  return issues.filter((issue) => issue.severity !== 'error').map((issue) => issue.message);
}

/**
 * The aria-describedby of an input: the ids of the message blocks it has, after the field's help
 * when it has one (the help is otherwise only in the pointer's tooltip).
 */
export function describedBy(
  base: string,
  hasDescriptions: boolean,
  hasErrors: boolean,
  hasHelp = false,
): string | undefined {
  const ids = [
    hasHelp ? `${base}-help` : null,
    hasDescriptions ? `${base}-description` : null,
    hasErrors ? `${base}-errors` : null,
  ].filter((id): id is string => id !== null);
  return ids.length > 0 ? ids.join(' ') : undefined;
}

/** A value as plain text: numbers with the decimal comma, objects as JSON. */
export function plainText(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return String(value).replace('.', ',');
  if (typeof value === 'boolean') return String(value);
  return JSON.stringify(value) ?? '';
}
