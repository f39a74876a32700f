import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export * from '../../src/test/profiles';

// The small schema document the unit tests also use; the catalogue's content does not matter here.
const schema: unknown = JSON.parse(
  readFileSync(fileURLToPath(new URL('../../src/lib/schema/__fixtures__/report-schema.json', import.meta.url)), 'utf8'),
);

export function schemaReply(source: 'network' | 'bundle' = 'network') {
  return { schema, source };
}
