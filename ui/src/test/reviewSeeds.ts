// Seeds the review tests open: a new written report, and a rectification of an issued one.
import type { PatientRecord } from '$lib/host/records/patients';
import { PLACEHOLDER_PATIENT } from '$lib/review/model/constants';
import { asDocumentReview, buildInitialDraft } from '$lib/review/model/seed';
import type { IssuedRevision, ReviewSeed } from '$lib/review/model/types';
import { compiledSchema, MARIA } from './compiledSchema';

export const TODAY = '2026-03-10';
/** The issued report a rectification corrects. */
export const REPORT_ID = '9b2f6c1e-1a2b-4c3d-8e4f-a1b2c3d4e5f6';

/** A new report of the kind opened as a written report. */
export function newDocumentSeed(
  kind: string,
  patient: PatientRecord = PLACEHOLDER_PATIENT,
  styleGuide: string | null = null,
): ReviewSeed {
  return asDocumentReview(
    buildInitialDraft(compiledSchema(), kind, patient, {}, null, null, TODAY),
    styleGuide,
  );
}

/** Maria's report of the kind reopened to be rectified, its revision as the service keeps it. */
export function rectificationOf(kind: string, revision: Omit<IssuedRevision, 'clinic'>): ReviewSeed {
  return buildInitialDraft(
    compiledSchema(),
    kind,
    MARIA,
    {},
    { reportID: REPORT_ID, reportKind: kind, kind: null },
    { ...revision, clinic: null },
    TODAY,
  );
}
