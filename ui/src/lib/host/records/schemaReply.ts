// The answer records are the command declaration's (declared.ts).
export { ReportSchemaReply } from './declared';
