// The answer records are the command declaration's (declared.ts).
export { ConclusionReply, MeasurementsReply } from './declared';
