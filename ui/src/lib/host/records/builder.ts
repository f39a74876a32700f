import { z } from '$lib/zod';
import { nonEmptyText, text } from './values';

export const ConclusionReply = z.object({ body: nonEmptyText });
export type ConclusionReply = z.output<typeof ConclusionReply>;

export const MeasurementsReply = z.object({ text });
export type MeasurementsReply = z.output<typeof MeasurementsReply>;
