// The codes and the text the page shares with the host, tied to the host's own sources and to
// the fault matrix, whose host answers fault_matrix_tests checks against the real host.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import matrixText from '../../../../host/tests/faults/fault_matrix.json?raw';
import { HOST_MADE_CODES, SERVICE_CODES } from './errorCodes';
import { issuedButUnavailable, REPORT_ISSUED_BUT_UNAVAILABLE } from './errors';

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

interface Answer {
  code?: string;
  message?: string;
}
const rows = (JSON.parse(matrixText) as { rows: { name: string; host: { answer?: Answer } }[] }).rows;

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

describe('an issued report whose PDF is unavailable', () => {
  it("reads, where the page cannot read the host's answer, as the host says it", () => {
    const answers = rows
      .map((row) => row.host.answer)
      .filter((answer) => answer?.code === REPORT_ISSUED_BUT_UNAVAILABLE);
    expect(answers.length).toBeGreaterThan(0);
    for (const answer of answers) expect(issuedButUnavailable()).toEqual(answer);
  });
});
