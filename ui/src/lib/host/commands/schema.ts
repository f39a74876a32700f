import { invokeParsed } from '../invoke';
import { ReportSchemaReply } from '../records/schemaReply';

export function getReportSchema(): Promise<ReportSchemaReply> {
  return invokeParsed(ReportSchemaReply, 'get_report_schema');
}
