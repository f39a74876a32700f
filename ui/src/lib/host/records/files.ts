// The answer records are the command declaration's (declared.ts).
export { PreparedLogoView, StagedFileList, StagedFileView } from './declared';
