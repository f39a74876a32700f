import { isCommandError, MISSING_REQUIRED_FIELDS } from './errors';
import { ValidationIssueList, type ValidationIssue } from './records/validation';

/** The service's issues of a refused emission, or null for any other failure or for malformed issues. */
export function readMissingFieldIssues(failure: unknown): ValidationIssue[] | null {
  if (!isCommandError(failure) || failure.code !== MISSING_REQUIRED_FIELDS) return null;
  const checked = ValidationIssueList.safeParse(failure.issues);
  return checked.success ? checked.data : null;
}
