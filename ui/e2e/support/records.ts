import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export * from '../../src/test/profiles';
export * from '../../src/test/reviewReplies';

const readJson = (path: string): unknown =>
  JSON.parse(readFileSync(fileURLToPath(new URL(path, import.meta.url)), 'utf8'));

// The small schema document the unit tests also use; the catalogue's content does not matter here.
const schema = readJson('../../src/test/report-schema.json');

export function schemaReply(source: 'network' | 'bundle' = 'network') {
  return { schema, source };
}

// The catalogue compiled into the application, where the physician's own list of kinds matters.
const compiled = readJson('../../public/report-schema.json');

export function compiledSchemaReply() {
  return { schema: compiled, source: 'network' as const };
}
