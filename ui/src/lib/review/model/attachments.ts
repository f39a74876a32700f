import type { StagedFileView } from '$lib/host/records/files';
import { MAX_ATTACHMENT_BYTES, MAX_ATTACHMENTS } from './constants';
import type { ConclusionHistoryEntry } from './types';

/**
 * A reading refused because the review would hold too many files or too many
 * bytes. The session's own check, not a command error: the screens show it
 * with the common failure text, and the scan action is unavailable before
 * the limit is reached.
 */
export class AttachmentLimitError extends Error {
  constructor(readonly limit: 'files' | 'bytes') {
    super(
      limit === 'files' ? `more than ${MAX_ATTACHMENTS} files` : `more than ${MAX_ATTACHMENT_BYTES} bytes`,
    );
    this.name = 'AttachmentLimitError';
  }
}

export function attachmentBytes(files: readonly StagedFileView[]): number {
  return files.reduce((sum, file) => sum + file.outputBytes, 0);
}

/** Throws when the files break the review's limits. */
export function checkAttachmentLimits(files: readonly StagedFileView[]): void {
  if (files.length > MAX_ATTACHMENTS) throw new AttachmentLimitError('files');
  if (attachmentBytes(files) > MAX_ATTACHMENT_BYTES) throw new AttachmentLimitError('bytes');
}

/** True when no further file fits: the screen's scan action is then unavailable. */
export function attachmentsFull(files: readonly StagedFileView[]): boolean {
  return files.length >= MAX_ATTACHMENTS || attachmentBytes(files) >= MAX_ATTACHMENT_BYTES;
}

/**
 * Files that dropped history entries referenced and nothing else does: not a
 * current attachment, nor in the scan of any remaining entry.
 */
export function strandedFileIDs(
  dropped: readonly ConclusionHistoryEntry[],
  remaining: readonly ConclusionHistoryEntry[],
  current: readonly StagedFileView[],
): string[] {
  const kept = new Set(current.map((file) => file.id));
  for (const entry of remaining) for (const file of entry.scan?.attachments ?? []) kept.add(file.id);
  const stranded = new Set<string>();
  for (const entry of dropped) {
    for (const file of entry.scan?.attachments ?? []) if (!kept.has(file.id)) stranded.add(file.id);
  }
  return [...stranded];
}
