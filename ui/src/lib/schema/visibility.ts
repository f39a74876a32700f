import type { Field } from './document';
import { hasValue, valueOf, type ClinicalValues } from './values';

type Condition = Record<string, unknown>;

function isObject(value: unknown): value is Condition {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function jsonText(value: unknown): string | undefined {
  return JSON.stringify(value);
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/**
 * Whether one condition holds for the values. A malformed condition holds,
 * so a document error never hides a field the physician may need.
 */
export function conditionHolds(condition: unknown, values: ClinicalValues): boolean {
  if (!isObject(condition) || typeof condition.op !== 'string') return true;
  const { op } = condition;

  if (op === 'any_field_in') {
    const { fields, values: wanted } = condition;
    if (!Array.isArray(fields) || !Array.isArray(wanted)) return true;
    const wantedTexts = new Set(wanted.map(jsonText));
    return fields.some((key) => {
      if (typeof key !== 'string') return false;
      const current = valueOf(values, key);
      return hasValue(current) && wantedTexts.has(jsonText(current));
    });
  }

  const known = ['equals', 'not_equals', 'present', 'absent', 'number_above', 'number_outside'];
  if (!known.includes(op) || typeof condition.field !== 'string') return true;
  const current = valueOf(values, condition.field);

  switch (op) {
    case 'equals':
    case 'not_equals': {
      if (!Object.hasOwn(condition, 'value')) return true;
      if (!hasValue(current)) return false;
      const same = jsonText(current) === jsonText(condition.value);
      return op === 'equals' ? same : !same;
    }
    case 'present':
      return hasValue(current);
    case 'absent':
      return !hasValue(current);
    case 'number_above': {
      const limit = condition.value;
      if (typeof limit !== 'number') return true;
      return isFiniteNumber(current) && current > limit;
    }
    default: {
      const { min, max } = condition;
      if (typeof min !== 'number' || typeof max !== 'number') return true;
      return isFiniteNumber(current) && (current < min || current > max);
    }
  }
}

/** One visible_when entry: a condition, or {any_of: [...]} of which one must hold. */
export function entryHolds(entry: unknown, values: ClinicalValues): boolean {
  if (isObject(entry) && Array.isArray(entry.any_of)) {
    return entry.any_of.some((condition) => conditionHolds(condition, values));
  }
  return conditionHolds(entry, values);
}

export function isConditional(field: Pick<Field, 'visible_when'>): boolean {
  return Array.isArray(field.visible_when) && field.visible_when.length > 0;
}

/** All of the field's visible_when entries hold (a field without any is visible). */
export function isFieldVisible(field: Pick<Field, 'visible_when'>, values: ClinicalValues): boolean {
  return (field.visible_when ?? []).every((entry) => entryHolds(entry, values));
}
