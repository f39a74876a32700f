import type { WorksheetResult } from '$lib/host/records/worksheet';
import type { ReportSchemaDocument } from '$lib/schema/document';
import { findReport, manualOnlyKeys, ocrAllowedKeys, reportFieldKeys } from '$lib/schema/reports';
import { hasValue, valueOf } from '$lib/schema/values';
import { IDENTITY_KEYS, MEASUREMENTS_TEXT_KEY } from './constants';
import { UnknownReportKindError } from './seed';
import type { ReviewSnapshot, ScanSnapshot } from './types';
import {
  applyDatingSource,
  copyJson,
  defaultGestationalAge,
  syncContextFromExtracted,
  type ValueMap,
} from './values';

/** What a reading gives: the scan's fields less those the review itself keeps (its errors, files and authorship). */
export type MergedReading = Omit<ScanSnapshot, 'localInputErrors' | 'attachments' | 'authoredKeys'>;

/**
 * The review's values after a new reading of the exam's files: what the
 * physician typed wins, presets survive where the reading gives nothing, and
 * manual-only fields are never taken from a reading.
 */
export function mergeWorksheetReading(
  snapshot: Pick<ReviewSnapshot, 'context' | 'extracted' | 'defaultedKeys' | 'authoredKeys'>,
  reading: WorksheetResult,
  schema: ReportSchemaDocument,
  reportKind: string,
): MergedReading {
  const report = findReport(schema, reportKind);
  if (report === undefined) throw new UnknownReportKindError(reportKind);
  const ocr = new Set(ocrAllowedKeys(schema, reportFieldKeys(schema, report)));
  const manual = manualOnlyKeys(schema);

  const read: ValueMap = {};
  for (const [key, value] of Object.entries(reading.extracted)) if (!manual.has(key)) read[key] = value;

  let values: ValueMap = {};
  for (const [key, value] of Object.entries(read))
    if (ocr.has(key) && hasValue(value)) values[key] = copyJson(value);

  const defaulted = new Set<string>();
  defaultGestationalAge(values, reading.context, defaulted);

  for (const key of snapshot.defaultedKeys) {
    if (Object.hasOwn(values, key)) continue;
    const previous = valueOf(snapshot.extracted, key);
    if (hasValue(previous)) {
      values[key] = copyJson(previous);
      defaulted.add(key);
    }
  }

  const authored = new Set(snapshot.authoredKeys);
  for (const key of authored) {
    const typed = valueOf(snapshot.extracted, key);
    if (hasValue(typed)) values[key] = copyJson(typed);
    else delete values[key];
    defaulted.delete(key);
  }

  values = applyDatingSource(values);
  for (const key of [...defaulted]) if (!Object.hasOwn(values, key)) defaulted.delete(key);

  for (const key of IDENTITY_KEYS) {
    if (authored.has(key)) continue;
    const value = valueOf(read, key);
    if (hasValue(value)) values[key] = copyJson(value);
    else delete values[key];
  }

  const identity = new Set(IDENTITY_KEYS);
  const unexpected = Object.keys(read)
    .filter(
      (key) => hasValue(read[key]) && !ocr.has(key) && !identity.has(key) && key !== MEASUREMENTS_TEXT_KEY,
    )
    .sort();

  return {
    context: syncContextFromExtracted(snapshot.context, values),
    displayContext: copyJson(reading.context),
    extracted: values,
    extractedOriginal: Object.freeze(copyJson(read)),
    extractionProof: reading.extraction_proof.trim(),
    extractionNotices: copyJson(reading.extraction_notices ?? []),
    unexpectedOriginalKeys: unexpected,
    patientIdentityWarnings: [],
    defaultedKeys: [...defaulted].sort(),
    fmf: reading.fmf === null ? null : copyJson(reading.fmf),
    derivedValues: copyJson(reading.derived_values ?? []),
  };
}
