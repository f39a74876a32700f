import type { Field, ReportSchemaDocument } from '$lib/schema/document';
import { findReport, indexFields } from '$lib/schema/reports';
import type { ValueMap } from '$lib/review/model/values';

/** A value of the right kind for a field. */
function filledValue(field: Field): unknown {
  switch (field.input) {
    case 'decimal':
      return field.display_scale ? 52.5 : 12.34;
    case 'integer':
      return field.integer_bounds ? field.integer_bounds[0] + 1 : 1;
    case 'options':
      return field.options[0]?.value ?? null;
    case 'boolean':
      return true;
    case 'date':
      return '2026-03-02';
    case 'text':
      return 'Texto informado';
    case 'long_text':
      return 'Sem alterações ao exame.';
  }
}

/** A value for every field of the report kind: the largest form there is. */
export function fullValues(schema: ReportSchemaDocument, kind: string): ValueMap {
  const report = findReport(schema, kind)!;
  const fieldByKey = indexFields(schema.fields);
  const fields = report.group_ids.flatMap(
    (id) =>
      schema.groups
        .find((group) => group.id === id)
        ?.field_keys.flatMap((key) => fieldByKey.get(key) ?? []) ?? [],
  );
  return Object.fromEntries(fields.map((field) => [field.key, filledValue(field)]));
}
