import { valueOf } from '$lib/schema/values';
import type { ReviewLifecycle } from './lifecycle';
import { deepFreeze } from './seed';
import type { ConclusionHistoryEntry, ReviewSeed, ReviewSnapshot, ScanSnapshot } from './types';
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
 * Deep copies of the fields a reading replaces. The read values are frozen and
 * shared, and so are the staged files, which nothing ever changes: their
 * previews are large.
 */
export function takeScan(source: ScanSnapshot): ScanSnapshot {
  const { attachments, extractedOriginal, ...rest } = source;
  const copied = copyJson({
    context: rest.context,
    displayContext: rest.displayContext,
    extracted: rest.extracted,
    fmf: rest.fmf,
    defaultedKeys: rest.defaultedKeys,
    localInputErrors: rest.localInputErrors,
    derivedValues: rest.derivedValues,
    extractionProof: rest.extractionProof,
    extractionNotices: rest.extractionNotices,
    unexpectedOriginalKeys: rest.unexpectedOriginalKeys,
    patientIdentityWarnings: rest.patientIdentityWarnings,
    authoredKeys: rest.authoredKeys,
  });
  return { ...copied, extractedOriginal, attachments: [...attachments] };
}

function copyEntry(entry: ConclusionHistoryEntry): ConclusionHistoryEntry {
  return entry.scan ? { body: entry.body, scan: takeScan(entry.scan) } : { body: entry.body };
}

/** The copy handed to the screen: changing it never reaches the session. */
export function copySnapshot(snapshot: ReviewSnapshot): ReviewSnapshot {
  const { attachments, extractedOriginal, undoHistory, redoHistory, ...rest } = snapshot;
  return {
    ...copyJson(rest),
    extractedOriginal,
    attachments: [...attachments],
    undoHistory: undoHistory.map(copyEntry),
    redoHistory: redoHistory.map(copyEntry),
  };
}
