import type { Report, ReportSchemaDocument } from './document';
import { fieldIndex, reportFieldKeys } from './reports';
import { hasValue, valueOf, type ClinicalValues } from './values';

export interface DefaultedValues {
  values: Record<string, unknown>;
  /** Keys whose value was preset here rather than read or typed. */
  defaultedKeys: string[];
}

/**
 * Presets of a new report: the kind's clinical defaults, then the fields'
 * own default values, each only where the field is empty. Defaults are deep
 * copies, so editing a value never alters the schema.
 */
export function applyNewReportDefaults(
  schema: ReportSchemaDocument,
  report: Report,
  values: ClinicalValues,
): DefaultedValues {
  const result: Record<string, unknown> = { ...values };
  const defaultedKeys: string[] = [];
  const keys = reportFieldKeys(schema, report);
  const inReport = new Set(keys);

  const preset = (key: string, value: unknown) => {
    if (hasValue(valueOf(result, key)) || !hasValue(value)) return;
    result[key] = structuredClone(value);
    defaultedKeys.push(key);
  };

  for (const [key, value] of Object.entries(report.clinical_defaults)) {
    if (inReport.has(key)) preset(key, value);
  }
  const fields = fieldIndex(schema);
  for (const key of keys) {
    const fallback = fields.get(key)?.default_value;
    if (fallback !== undefined && fallback !== null) preset(key, fallback);
  }
  return { values: result, defaultedKeys };
}
