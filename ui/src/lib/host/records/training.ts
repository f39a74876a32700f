// The answer records are the command declaration's (declared.ts).
export { TrainingContribution, TrainingFile, TrainingSample, TrainingState } from './declared';
