// The answer records are the command declaration's (declared.ts).
export { IssuedReport, ReportHistory, ReportHistoryEntry, ReportRevision } from './declared';
