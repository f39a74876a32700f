import { invokeDeclared } from '../invoke';
import type { ReportSchemaReply } from '../records/schemaReply';

export function getReportSchema(): Promise<ReportSchemaReply> {
  return invokeDeclared('get_report_schema');
}
