import type { StagedFileView } from '$lib/host/records/files';
import type { ReportSchemaDocument } from '$lib/schema/document';
import { valueOf } from '$lib/schema/values';
import { checkAttachmentLimits } from '../model/attachments';
import { mergeWorksheetReading } from '../model/merge';
import { deepFreeze } from '../model/seed';
import { takeScan } from '../model/snapshot';
import type { ConclusionHistoryEntry } from '../model/types';
import { copyJson, diffExtracted, trimOrNull } from '../model/values';
import type { SessionCore } from './core';

/** A reading that returned no proof of what it read cannot be trusted for the emission. */
export class ReadingWithoutProofError extends Error {
  constructor() {
    super('worksheet reading without extraction proof');
    this.name = 'ReadingWithoutProofError';
  }
}

/**
 * Reads the whole exam again with further files the physician picks. Gives
 * the review's files after the reading, or null when nothing was picked or
 * the reading was overtaken (`stale`). Files picked here are discarded
 * whenever the reading does not keep them.
 */
export async function readAdditionalFiles(
  core: SessionCore,
  schema: ReportSchemaDocument,
  stale: () => boolean,
): Promise<StagedFileView[] | null> {
  const state = core.snapshot;
  const seed = core.seed;
  state.readingAdditional = true;
  core.publish();
  let picked: StagedFileView[] = [];
  const discardPicked = () => {
    for (const file of picked) core.discard(file);
  };
  try {
    const before = state.attachments;
    const known = new Set(before.map((file) => file.id));
    const offered = await core.services.pickAdditional([...known]);
    // The host should only hand back new files; one already attached must never be discarded here.
    picked = offered.filter((file) => !known.has(file.id));
    if (stale()) {
      discardPicked();
      return null;
    }
    if (picked.length === 0) return null;
    const all = deepFreeze(copyJson([...before, ...picked]));
    checkAttachmentLimits(all);

    const reading = await core.services.processAdditional(
      all.map((file) => file.id),
      copyJson(state.context),
    );
    if (stale()) {
      discardPicked();
      return null;
    }
    if (trimOrNull(reading.extraction_proof) === null) throw new ReadingWithoutProofError();

    const styleGuide = valueOf(state.context, 'style_guide');
    const measurements = await core.services.builderMeasurements(
      seed.reportKind,
      diffExtracted(reading.extracted, state.extractedOriginal),
      typeof styleGuide === 'string' ? styleGuide : null,
    );
    if (stale()) {
      discardPicked();
      return null;
    }

    const merged = mergeWorksheetReading(state, reading, schema, seed.reportKind);
    const entry: ConclusionHistoryEntry = { body: state.conclusionOverride ?? '', scan: takeScan(state) };
    Object.assign(state, merged);
    state.attachments = all;
    core.recordReading(entry);
    if (measurements.text.trim() !== '') {
      const old = state.conclusionOverride ?? '';
      core.setConclusion(old.trim() === '' ? measurements.text : `${measurements.text}\n\n${old}`, false);
    }
    state.requirementIssues = [];
    core.clinicalEdit(0);
    return [...all];
  } catch (failure) {
    discardPicked();
    throw failure;
  } finally {
    if (!stale()) {
      state.readingAdditional = false;
      core.publish();
    }
  }
}
