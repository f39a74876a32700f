import type { ReportSchemaDocument } from './document';
import { findReport } from './reports';
import { hasValue, valueOf } from './values';

export interface ReportTechnique {
  indication: string | null;
  indication_other: string | null;
  route: string[];
  transducer: string[];
}

export interface ReportContext {
  report_kind: string;
  patient_id: string;
  technical: ReportTechnique;
  references: Record<string, string>;
  [key: string]: unknown;
}

/** The report context a new review starts from. */
export function buildReportContext(
  schema: ReportSchemaDocument,
  reportKind: string,
  patient: { id: string },
  preferences: Readonly<Record<string, string>> = {},
): ReportContext {
  const report = findReport(schema, reportKind);
  const references: Record<string, string> = {};
  for (const key of report?.reference_setting_keys ?? []) {
    const saved = valueOf(preferences, key);
    const chosen =
      typeof saved === 'string' && hasValue(saved) ? saved : valueOf(schema.default_references, key);
    if (typeof chosen === 'string') references[key] = chosen;
  }
  return {
    report_kind: reportKind,
    patient_id: patient.id,
    technical: {
      indication: report?.technical_indication.default_value ?? null,
      indication_other: null,
      route: [...(report?.technical_defaults.route ?? [])],
      transducer: [...(report?.technical_defaults.transducer ?? [])],
    },
    references,
  };
}
