import type { Field, Group } from '$lib/schema/document';
import { reasonFieldApplies, shouldShowField } from '$lib/schema/fieldRules';
import { includesKey, type ClinicalValues, type KeyCollection } from '$lib/schema/values';
import { GA_DAYS_KEY, GA_WEEKS_KEY } from '../../model/constants';
import { sameItems } from '../../model/stable';

/** What decides which fields a form shows. */
export interface FieldSetInput {
  fieldByKey: ReadonlyMap<string, Field>;
  /** The display values: clinical values with the derived values filled in. */
  values: ClinicalValues;
  primaryKeys: KeyCollection;
  revealedKeys: KeyCollection;
  visibilityKeys: KeyCollection;
  /**
   * Fields the physician is typing into or choosing on: they stay on the form
   * whatever their value, so that emptying one never takes it (and the focus)
   * away while it is edited. A field leaves this list as the focus leaves it.
   */
  keptKeys?: KeyCollection;
}

/**
 * The group's fields on the form, in the group's order: those that should be
 * shown or kept, the gestational-age pair kept together, and reason fields
 * only while they apply (revealed, issue-named and kept keys always apply).
 */
export function groupFormFields(group: Pick<Group, 'field_keys'>, input: FieldSetInput): Field[] {
  const { fieldByKey, values, primaryKeys, revealedKeys, visibilityKeys, keptKeys = [] } = input;
  const resolved = group.field_keys.flatMap((key) => fieldByKey.get(key) ?? []);
  const shown = new Set(
    resolved
      .filter(
        (field) =>
          includesKey(keptKeys, field.key) ||
          shouldShowField(field, values, primaryKeys, revealedKeys, visibilityKeys),
      )
      .map((field) => field.key),
  );
  if (shown.has(GA_WEEKS_KEY) || shown.has(GA_DAYS_KEY)) {
    shown.add(GA_WEEKS_KEY);
    shown.add(GA_DAYS_KEY);
  }
  const overrideKeys = [...revealedKeys, ...visibilityKeys, ...keptKeys];
  return resolved.filter((field) => shown.has(field.key) && reasonFieldApplies(field, values, overrideKeys));
}

export interface FormGroup {
  group: Group;
  fields: Field[];
}

/** The groups that show at least one field, each with its fields. */
export function formGroups(groups: readonly Group[], input: FieldSetInput): FormGroup[] {
  return groups.flatMap((group) => {
    const fields = groupFormFields(group, input);
    return fields.length > 0 ? [{ group, fields }] : [];
  });
}

/**
 * `next`, with each entry of `previous` that lists the same group and fields
 * kept, and `previous` itself when nothing changed: a keystroke that moves no
 * field leaves the form's lists as they were, so nothing keyed on them is
 * rendered again.
 */
export function keepUnchangedGroups(
  previous: readonly FormGroup[],
  next: readonly FormGroup[],
): readonly FormGroup[] {
  const byId = new Map(previous.map((entry) => [entry.group.id, entry] as const));
  const kept = next.map((entry) => {
    const old = byId.get(entry.group.id);
    return old !== undefined && old.group === entry.group && sameItems(old.fields, entry.fields)
      ? old
      : entry;
  });
  return sameItems(previous, kept) ? previous : kept;
}

/** Every field key the form shows, over all groups: the screen's displayed fields. */
export function displayedFieldKeys(groups: readonly Group[], input: FieldSetInput): Set<string> {
  const keys = new Set<string>();
  for (const group of groups) for (const field of groupFormFields(group, input)) keys.add(field.key);
  return keys;
}
