// The codes the page shares with the host, tied to the host's own sources.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { HOST_MADE_CODES, SERVICE_CODES } from './errorCodes';

// Vitest runs in ui/, the checkout's front end.
const ROOT = '..';

/** Every C++ source under `folder`, as one text. */
function sources(folder: string): string {
  const dir = join(ROOT, folder);
  return readdirSync(dir, { recursive: true, encoding: 'utf8' })
    .filter((name) => /\.(cpp|hpp)$/.test(name))
    .map((name) => readFileSync(join(dir, name), 'utf8'))
    .join('\n');
}

describe('the codes the page acts on', () => {
  it('are written by the host as the page names them', () => {
    const host = sources('host/src');
    const missing = HOST_MADE_CODES.filter((code) => !host.includes(`"${code}"`));
    expect(missing).toEqual([]);
  });

  it("are answered by the service double as the page names the service's", () => {
    const double = sources('fake_service/demo');
    const missing = SERVICE_CODES.filter((code) => !double.includes(`"${code}"`));
    expect(missing).toEqual([]);
  });
});
