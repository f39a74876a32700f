import type { Field, Report, ReportSchemaDocument } from './document';

export function findReport(schema: ReportSchemaDocument, reportKind: string): Report | undefined {
  return schema.reports.find((report) => report.report_kind === reportKind);
}

/** Fields by key; the first definition of a key wins. */
export function indexFields(fields: readonly Field[]): Map<string, Field> {
  const index = new Map<string, Field>();
  for (const field of fields) if (!index.has(field.key)) index.set(field.key, field);
  return index;
}

export function fieldIndex(schema: ReportSchemaDocument): Map<string, Field> {
  return indexFields(schema.fields);
}

/** The field keys of the report's groups, in group order, each once. */
export function reportFieldKeys(schema: ReportSchemaDocument, report: Report): string[] {
  const groups = new Map(schema.groups.map((group) => [group.id, group] as const));
  const keys = new Set<string>();
  for (const groupId of report.group_ids) {
    for (const key of groups.get(groupId)?.field_keys ?? []) keys.add(key);
  }
  return [...keys];
}

/** Of the given keys, those that a worksheet reading may fill. */
export function ocrAllowedKeys(schema: ReportSchemaDocument, keys: readonly string[]): string[] {
  const fields = fieldIndex(schema);
  return keys.filter((key) => fields.get(key)?.capture_policy === 'ocr_allowed');
}

/** Every field key that only the physician types; a reading never sets these. */
export function manualOnlyKeys(schema: ReportSchemaDocument): Set<string> {
  return new Set(
    schema.fields.filter((field) => field.capture_policy === 'manual_only').map((field) => field.key),
  );
}
