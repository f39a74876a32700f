import type { Field } from '$lib/schema/document';

/** What the physician enters a field's value with. */
export type FieldControl =
  | { element: 'select'; choices: 'boolean' | 'options' }
  | { element: 'textarea' }
  | { element: 'input'; entry: 'text' | 'date' | 'number'; inputMode: 'decimal' | 'numeric' | undefined };

/**
 * The one choice of a field's control by its kind. The switch is exhaustive: a kind the schema
 * gains is a compile error here until it has its control, never a free text box.
 */
export function fieldControl(kind: Field['input']): FieldControl {
  switch (kind) {
    case 'boolean':
      return { element: 'select', choices: 'boolean' };
    case 'options':
      return { element: 'select', choices: 'options' };
    case 'long_text':
      return { element: 'textarea' };
    case 'date':
      return { element: 'input', entry: 'date', inputMode: 'numeric' };
    case 'integer':
      return { element: 'input', entry: 'number', inputMode: 'numeric' };
    case 'decimal':
      return { element: 'input', entry: 'number', inputMode: 'decimal' };
    case 'text':
      return { element: 'input', entry: 'text', inputMode: undefined };
    default:
      return unknownKind(kind);
  }
}

function unknownKind(kind: never): never {
  throw new Error(`no control for the field kind ${String(kind)}`);
}
