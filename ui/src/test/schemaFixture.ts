import { ReportSchemaDocument } from '../lib/schema/document';
import raw from './report-schema.json';

/** A fresh, unchecked copy of the fixture document, free to mutate. */
export function rawFixture(): Record<string, any> {
  return structuredClone(raw) as Record<string, any>;
}

/** The fixture after the document check. */
export function fixtureSchema(): ReportSchemaDocument {
  return ReportSchemaDocument.parse(rawFixture());
}
