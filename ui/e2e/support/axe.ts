import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { expect } from 'vitest';

// axe-core run inside the page on what it shows now, with its default rule set (WCAG 2.0–2.2
// A and AA, and the best practices such as one main landmark).

const require = createRequire(import.meta.url);
const AXE_SOURCE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const ARTIFACTS = fileURLToPath(new URL('../../test-results', import.meta.url));

export type Impact = 'minor' | 'moderate' | 'serious' | 'critical';

export interface Finding {
  rule: string;
  impact: Impact;
  /** The elements it was found on, as axe's selectors. */
  targets: string[];
  summary: string;
}

/**
 * Moderate findings that stay, with the reason; anything else moderate fails the audit as a
 * serious one does. The README's accessibility section gives the same list.
 */
export const ACCEPTED_MODERATE: Record<string, string> = {};

/** The script that runs axe in the page and answers its findings; injected once per document. */
function runAxe(): Promise<Finding[]> {
  type AxeResult = {
    id: string;
    impact: Impact;
    help: string;
    nodes: Array<{ target: unknown[] }>;
  };
  const axe = (
    window as unknown as {
      axe: { run(context: Document, options: object): Promise<{ violations: AxeResult[] }> };
    }
  ).axe;
  // Measured once the page's transitions have ended: text still fading in would be measured
  // half-transparent. Endless animations (a spinner) are not waited for.
  const settling = document
    .getAnimations()
    .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
    .map((animation) => animation.finished.catch(() => undefined));
  return Promise.all(settling)
    .then(() => axe.run(document, { resultTypes: ['violations'] }))
    .then((results) =>
      results.violations.map((violation) => ({
        rule: violation.id,
        impact: violation.impact,
        targets: violation.nodes.map((node) => node.target.map(String).join(' ')),
        summary: violation.help,
      })),
    );
}

/** The page's findings in chromium (playwright's evaluate is not bound by the page's policy). */
export async function auditChromium(page: Page): Promise<Finding[]> {
  const loaded = await page.evaluate(() => 'axe' in window);
  if (!loaded) await page.evaluate(AXE_SOURCE);
  return page.evaluate(runAxe);
}

/** The source to inject where no playwright drives the page (WebDriver's execute). */
export const axeSource = AXE_SOURCE;
export const axeRunner = runAxe;

export const blocking = (findings: Finding[]) =>
  findings.filter(
    (finding) =>
      finding.impact === 'serious' ||
      finding.impact === 'critical' ||
      (finding.impact === 'moderate' && !(finding.rule in ACCEPTED_MODERATE)),
  );

/** One screen's line of the table: its findings by rule, with their impact and count. */
export interface ScreenAudit {
  screen: string;
  findings: Finding[];
}

/** Collects the screens of one test file and writes their table to test-results/axe-<name>.md. */
export class AuditTable {
  readonly #rows: ScreenAudit[] = [];

  constructor(private readonly name: string) {}

  add(screen: string, findings: Finding[]): void {
    this.#rows.push({ screen, findings });
  }

  /** The screen audited in chromium once its fonts are in, kept in the table; a blocking finding fails it. */
  async audit(page: Page, screen: string): Promise<void> {
    await page.evaluate(() => document.fonts.ready);
    const findings = await auditChromium(page);
    this.add(screen, findings);
    expect.soft(blocking(findings), screen).toEqual([]);
  }

  write(): void {
    mkdirSync(ARTIFACTS, { recursive: true });
    const cell = (findings: Finding[], impact: Impact) =>
      findings
        .filter((finding) => finding.impact === impact)
        .map((finding) => `${finding.rule} (${finding.targets.length})`)
        .join(', ') || '—';
    const lines = [
      '| Screen | critical | serious | moderate | minor |',
      '|---|---|---|---|---|',
      ...this.#rows.map(
        ({ screen, findings }) =>
          `| ${screen} | ${cell(findings, 'critical')} | ${cell(findings, 'serious')} | ${cell(findings, 'moderate')} | ${cell(findings, 'minor')} |`,
      ),
    ];
    writeFileSync(`${ARTIFACTS}/axe-${this.name}.md`, lines.join('\n') + '\n');
    writeFileSync(`${ARTIFACTS}/axe-${this.name}.json`, JSON.stringify(this.#rows, null, 2));
  }
}
