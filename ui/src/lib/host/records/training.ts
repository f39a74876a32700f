import { z } from '$lib/zod';
import { integer, number, text, uuid } from './values';

export const TrainingContribution = z.object({
  purpose: text,
  key: text,
  value: text,
  variant: text,
  page: integer,
  region: z.array(number),
});

export const TrainingSample = z.object({
  id: uuid,
  status: text,
  mime_type: text,
  summary: text,
  contributions: z.array(TrainingContribution),
  questions: z.array(text),
});
export type TrainingSample = z.output<typeof TrainingSample>;

export const TrainingState = z.object({
  id: uuid.nullable(),
  report_kind: text,
  revision: integer,
  guide: text.nullable(),
  samples: z.array(TrainingSample),
});
export type TrainingState = z.output<typeof TrainingState>;

export const TrainingFile = z.object({
  mime_type: text,
  base64: text,
});
export type TrainingFile = z.output<typeof TrainingFile>;
