import type { Field, Group } from '$lib/schema/document';
import { EXAM_DATE_KEY, GA_DAYS_KEY, GA_WEEKS_KEY } from '../../model/constants';

// The form's grid: how a group lays out its columns and how wide each kind of
// field may grow.

const NUMERO_FETOS_KEY = 'numero_fetos';
const DATING_GROUP_KEYS = [EXAM_DATE_KEY, NUMERO_FETOS_KEY, GA_WEEKS_KEY, GA_DAYS_KEY];

export type GroupLayout = 'dating' | 'first_trimester' | 'standard';

/** The dating groups (exam date, number of fetuses and gestational age together) get their own columns. */
export function groupLayout(group: Pick<Group, 'id' | 'field_keys'>): GroupLayout {
  if (DATING_GROUP_KEYS.every((key) => group.field_keys.includes(key))) return 'dating';
  return group.id === 'first_trimester' ? 'first_trimester' : 'standard';
}

/** Inline grid style of a group's fields. */
export function groupGridStyle(layout: GroupLayout): string {
  // The middle column grows past 8rem for a choice whose label would otherwise be cut ("DUM ou IG informada").
  if (layout === 'dating')
    return 'grid-template-columns: 11rem minmax(8rem, max-content) minmax(0, 1fr); column-gap: 1.25rem;';
  const gap = layout === 'first_trimester' ? '1rem' : '1.25rem';
  return `grid-template-columns: repeat(3, minmax(0, 1fr)); column-gap: ${gap};`;
}

function optionsWidth(field: Pick<Field, 'options'>): string {
  const longest = Math.max(0, ...field.options.map((option) => [...option.label].length));
  if (longest <= 12) return '11rem';
  if (longest <= 20) return '14rem';
  if (longest <= 30) return '18rem';
  return '20rem';
}

/** The widest a field's control may be; null for long texts, which span the whole row. */
export function fieldMaxWidth(field: Pick<Field, 'key' | 'input' | 'options'>): string | null {
  if (field.key === NUMERO_FETOS_KEY) return '5rem';
  switch (field.input) {
    case 'long_text':
      return null;
    case 'date':
      return '11rem';
    case 'integer':
      return '6rem';
    case 'decimal':
      return '8rem';
    case 'boolean':
    case 'text':
      return '16rem';
    case 'options':
      return optionsWidth(field);
  }
}
