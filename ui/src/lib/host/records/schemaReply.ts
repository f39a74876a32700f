import { ReportSchemaDocument } from '$lib/schema/document';
import { z } from '$lib/zod';

export const ReportSchemaReply = z.looseObject({
  schema: ReportSchemaDocument,
  source: z.enum(['network', 'bundle']),
});
export type ReportSchemaReply = z.output<typeof ReportSchemaReply>;
