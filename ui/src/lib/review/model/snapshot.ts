import { valueOf } from '$lib/schema/values';
import type { ReviewLifecycle } from './lifecycle';
import { deepFreeze } from './seed';
import { SCAN_FIELDS, type ReviewSeed, type ReviewSnapshot, type ScanSnapshot } from './types';
import { copyJson, isPlainMap, trimOrNull, type ValueMap } from './values';

/**
 * The conclusion a review opens with. A document review's is its body; a form
 * review's is the stored override followed by the descriptions of the
 * structured findings, which this review folds into the text.
 */
function initialConclusion(seed: ReviewSeed): string | null {
  const body = valueOf(seed.context, 'document_body');
  if (typeof body === 'string') return body === '' ? null : body;
  const findings = valueOf(seed.context, 'physician_findings');
  const descriptions = Array.isArray(findings)
    ? findings.map((finding) => (isPlainMap(finding) ? valueOf(finding, 'description') : undefined))
    : [];
  const lines = [seed.conclusionOverride, ...descriptions]
    .map(trimOrNull)
    .filter((line): line is string => line !== null);
  return lines.length === 0 ? null : lines.join('\n');
}

export function initialSnapshot(seed: ReviewSeed, lifecycle: ReviewLifecycle): ReviewSnapshot {
  // The findings now live in the conclusion text, so every review sends an empty list.
  const context: ValueMap = { ...copyJson(seed.context), physician_findings: [] };
  return {
    clinics: [],
    selectedClinicID: seed.restoredClinic?.id ?? null,
    patient: copyJson(seed.patient),
    lifecycle,
    context,
    displayContext: copyJson(context),
    extracted: copyJson(seed.extracted),
    extractedOriginal: seed.extractedOriginal,
    fmf: seed.fmf === null ? null : copyJson(seed.fmf),
    issues: [],
    requirementIssues: [],
    defaultedKeys: [...seed.defaultedKeys],
    recalculationMessage: null,
    validating: false,
    finalReviewOpen: false,
    conclusionOverride: initialConclusion(seed),
    undoHistory: [],
    redoHistory: [],
    localInputErrors: {},
    derivedValues: copyJson(seed.derivedValues),
    rectificationKind: seed.rectification?.kind ?? null,
    extractionProof: seed.extractionProof,
    extractionNotices: copyJson(seed.extractionNotices),
    unexpectedOriginalKeys: [...seed.unexpectedOriginalKeys],
    patientIdentityWarnings: [...seed.patientIdentityWarnings],
    attachments: deepFreeze(copyJson(seed.attachments)),
    authoredKeys: [],
    readingAdditional: false,
  };
}

/**
 * The fields a reading replaces, kept for its undo. The session never changes
 * a value in place (every change puts a new one in its field) and what it
 * publishes is frozen, so the values themselves are kept, not copies.
 */
export function takeScan(source: ScanSnapshot): ScanSnapshot {
  const scan: Partial<Record<keyof ScanSnapshot, unknown>> = {};
  for (const field of SCAN_FIELDS) scan[field] = source[field];
  return scan as ScanSnapshot;
}

/**
 * The snapshot handed to the screen. It shares every value that did not
 * change with the previous one, so that a keystroke costs what it changes;
 * the values are frozen, so the screen can never change the session's state
 * through them (freezing stops at values already frozen).
 */
export function copySnapshot(snapshot: ReviewSnapshot): ReviewSnapshot {
  return deepFreeze({ ...snapshot });
}
