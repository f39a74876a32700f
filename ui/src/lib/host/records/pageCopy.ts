// The answer records are the command declaration's (declared.ts).
export { PageCopyReply, PageRestart } from './declared';
