import type { Field } from './document';
import { hasValue, includesKey, valueOf, type ClinicalValues, type KeyCollection } from './values';
import { isConditional, isFieldVisible } from './visibility';

type FieldRuleInput = Pick<Field, 'key' | 'reason_for' | 'visible_when'>;

export function isReasonField(field: Pick<Field, 'reason_for'>): boolean {
  return typeof field.reason_for === 'string';
}

/** Whether the field belongs on the form before the reason rule is applied. */
export function shouldShowField(
  field: FieldRuleInput,
  values: ClinicalValues,
  primaryKeys: KeyCollection,
  revealedKeys: KeyCollection,
  visibilityKeys: KeyCollection,
): boolean {
  if (hasValue(valueOf(values, field.key))) return true;
  const conditional = isConditional(field);
  const visibleNow = !conditional || isFieldVisible(field, values);
  if (conditional && visibleNow && !isReasonField(field)) return true;
  if (!conditional && includesKey(primaryKeys, field.key)) return true;
  return visibleNow && (includesKey(revealedKeys, field.key) || includesKey(visibilityKeys, field.key));
}

/**
 * A reason field explains a missing measurement: it applies while that
 * measurement is empty, while it holds a value itself, or when its key is
 * among the override keys.
 */
export function reasonFieldApplies(
  field: FieldRuleInput,
  values: ClinicalValues,
  overrideKeys: KeyCollection = [],
): boolean {
  if (typeof field.reason_for !== 'string' || includesKey(overrideKeys, field.key)) return true;
  return !hasValue(valueOf(values, field.reason_for)) || hasValue(valueOf(values, field.key));
}

/**
 * Whether the physician may add the field by hand. A primary key rules a field
 * out only where being primary puts it on the form, i.e. when it is
 * unconditional; a conditional primary reason field (bcf_unavailable_reason in
 * the fetal echo) would otherwise never be reachable.
 */
export function isFieldAddable(
  field: FieldRuleInput,
  values: ClinicalValues,
  primaryKeys: KeyCollection,
  revealedKeys: KeyCollection,
): boolean {
  const conditional = isConditional(field);
  if (!conditional && includesKey(primaryKeys, field.key)) return false;
  if (includesKey(revealedKeys, field.key)) return false;
  if (hasValue(valueOf(values, field.key))) return false;
  if (!reasonFieldApplies(field, values)) return false;
  return !conditional || (isReasonField(field) && isFieldVisible(field, values));
}
