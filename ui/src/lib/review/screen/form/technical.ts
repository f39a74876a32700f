import type { EquipmentRecord } from '$lib/host/records/profile';
import { compareTextsBr } from '$lib/format/searchText';
import { isPlainMap, type ValueMap } from '../../model/values';

// The technique of a report (context.technical): indication, route,
// transducer and equipment.

export type TechnicalKey = 'indication' | 'indication_other' | 'route' | 'transducer' | 'equipment_id';

/** A copy of the technique with one key set; no value, a blank text or an empty list removes it. */
export function patchTechnical(technical: unknown, key: string, value: unknown): ValueMap {
  const result: ValueMap = isPlainMap(technical) ? { ...technical } : {};
  const empty =
    value === null ||
    value === undefined ||
    (typeof value === 'string' && value.trim() === '') ||
    (Array.isArray(value) && value.length === 0);
  if (empty) delete result[key];
  else result[key] = value;
  return result;
}

/** The texts of a list value; anything else counts as none. */
export function textList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
}

/** The list with the option added once, or removed. */
export function toggleOption(list: unknown, value: string, checked: boolean): string[] {
  const current = textList(list);
  if (!checked) return current.filter((item) => item !== value);
  return current.includes(value) ? current : [...current, value];
}

export interface EquipmentChoice {
  id: string;
  label: string;
  disabled: boolean;
}

/**
 * The equipment the physician may choose: the archived item the report
 * already names (kept visible, no longer choosable), then the active ones by
 * name.
 */
export function equipmentChoices(
  equipment: readonly EquipmentRecord[],
  currentId: unknown,
): EquipmentChoice[] {
  const choices: EquipmentChoice[] = [];
  const archived = equipment.find((item) => item.archived && item.id === currentId);
  if (archived !== undefined)
    choices.push({ id: archived.id, label: `${archived.display_name} (arquivado)`, disabled: true });
  const active = equipment
    .filter((item) => !item.archived)
    .sort((a, b) => compareTextsBr(a.display_name, b.display_name));
  for (const item of active) choices.push({ id: item.id, label: item.display_name, disabled: false });
  return choices;
}

/** Identifier base of a technique message block: "technical.route" → "technical-route". */
export function messageBase(issueKey: string): string {
  return issueKey.replaceAll('.', '-');
}
