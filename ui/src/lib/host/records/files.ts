import { z } from '$lib/zod';
import { integer, text, uuid } from './values';

const stagedFileBase = {
  id: uuid,
  fileName: text,
  outputBytes: integer.positive(),
};

export const StagedFileView = z.discriminatedUnion('kind', [
  z.looseObject({
    ...stagedFileBase,
    kind: z.literal('image'),
    width: integer.positive(),
    height: integer.positive(),
    pageCount: z.null(),
    previewDataUrl: text.startsWith('data:image/jpeg;base64,'),
  }),
  z.looseObject({
    ...stagedFileBase,
    kind: z.literal('pdf'),
    width: z.null(),
    height: z.null(),
    pageCount: integer.positive(),
    previewDataUrl: z.null(),
  }),
]);
export type StagedFileView = z.output<typeof StagedFileView>;

export const StagedFileList = z.array(StagedFileView);

const MAX_LOGO_BYTES = 2 * 1024 * 1024;

export const PreparedLogoView = z.strictObject({
  id: uuid,
  fileName: z.enum(['logo.jpg', 'logo.png']),
  outputBytes: integer.min(1).max(MAX_LOGO_BYTES),
  width: integer.min(1).max(800),
  height: integer.min(1).max(800),
  previewDataUrl: text.refine(
    (value) => value.startsWith('data:image/jpeg;base64,') || value.startsWith('data:image/png;base64,'),
  ),
});
export type PreparedLogoView = z.output<typeof PreparedLogoView>;
