import type { StagedFileView } from '$lib/host/records/files';
import { MAX_ATTACHMENT_BYTES, MAX_ATTACHMENTS } from './constants';
import type { ConclusionHistoryEntry } from './types';

/** A reading refused because the review would hold too many files or too many bytes. */
export class AttachmentLimitError extends Error {
  readonly code = 'attachment_limit';
  constructor(message: string) {
    super(message);
    this.name = 'AttachmentLimitError';
  }
}

export const TOO_MANY_FILES_MESSAGE = `Um laudo aceita no máximo ${MAX_ATTACHMENTS} arquivos do exame. Os arquivos escolhidos agora não foram incluídos.`;
export const TOO_MANY_BYTES_MESSAGE =
  'Os arquivos do exame passariam de 12 MB, o limite de um laudo. Os arquivos escolhidos agora não foram incluídos.';

export function attachmentBytes(files: readonly StagedFileView[]): number {
  return files.reduce((sum, file) => sum + file.outputBytes, 0);
}

/** Throws when the files break the review's limits. */
export function checkAttachmentLimits(files: readonly StagedFileView[]): void {
  if (files.length > MAX_ATTACHMENTS) throw new AttachmentLimitError(TOO_MANY_FILES_MESSAGE);
  if (attachmentBytes(files) > MAX_ATTACHMENT_BYTES) throw new AttachmentLimitError(TOO_MANY_BYTES_MESSAGE);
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
