import raw from './report-schema.json';

/** A `get_report_schema` reply built on the small fixture document. */
export function sampleSchemaReply(source: 'network' | 'bundle' = 'network', version?: string) {
  const schema = structuredClone(raw) as Record<string, unknown>;
  if (version !== undefined) schema.schema_version = version;
  return { schema, source };
}
