import type { Field, Group } from '$lib/schema/document';
import { isReasonField } from '$lib/schema/fieldRules';
import type { ClinicalValues } from '$lib/schema/values';
import { isConditional, isFieldVisible } from '$lib/schema/visibility';
import type { CalculationState } from '../../model/lifecycle';

/** The groups' conditional fields that are not reason fields, each once: those that may appear after an edit. */
export function conditionalFormFields(
  groups: readonly Group[],
  fieldByKey: ReadonlyMap<string, Field>,
): Field[] {
  const seen = new Set<string>();
  const result: Field[] = [];
  for (const group of groups) {
    for (const key of group.field_keys) {
      const field = fieldByKey.get(key);
      if (field === undefined || seen.has(key) || !isConditional(field) || isReasonField(field)) continue;
      seen.add(key);
      result.push(field);
    }
  }
  return result;
}

/**
 * Tells screen readers which fields an edit brought onto the form, once the
 * service has answered for it: while a recalculation is pending nothing is
 * said and the fields seen before stay the reference.
 */
export class NewFieldAnnouncer {
  #remembered: Set<string> | null = null;

  /** The text to announce now ("" for nothing). */
  next(candidates: readonly Field[], values: ClinicalValues, calculation: CalculationState): string {
    const visible = candidates.filter((field) => isFieldVisible(field, values));
    if (this.#remembered === null) {
      this.#remembered = new Set(visible.map((field) => field.key));
      return '';
    }
    if (calculation === 'pending') return '';
    const remembered = this.#remembered;
    const added = visible.filter((field) => !remembered.has(field.key));
    this.#remembered = new Set(visible.map((field) => field.key));
    if (added.length === 0) return '';
    return `Novos campos disponíveis: ${added.map((field) => field.label).join(', ')}.`;
  }
}
