import type { PatientRecord } from '$lib/host/records/patients';
import { ReportSchemaDocument } from '$lib/schema/document';
// As text, so the type checker does not infer a type for the whole document.
import text from '../../public/report-schema.json?raw';

let cached: ReportSchemaDocument | null = null;

/** The report schema compiled into the application, after the page's document check. */
export function compiledSchema(): ReportSchemaDocument {
  cached ??= ReportSchemaDocument.parse(JSON.parse(text));
  return cached;
}

export const MARIA: PatientRecord = {
  id: '3f2504e0-4f89-41d3-9a0c-0305e82c3301',
  full_name: 'Maria José Souza',
  cpf: '52998224725',
  birthdate: '1990-05-01',
  created_at: '2025-01-02T10:00:00Z',
  updated_at: '2025-01-02T10:00:00Z',
};
