import { invokeCommand, invokeParsed } from '../invoke';
import { TrainingFile, TrainingState } from '../records/training';

export function getTraining(reportKind: string): Promise<TrainingState> {
  return invokeParsed(TrainingState, 'get_training', { reportKind });
}

export function uploadTraining(ids: readonly string[], reportKind: string): Promise<TrainingState> {
  return invokeParsed(TrainingState, 'upload_training', { ids: [...ids], reportKind });
}

export function trainingFile(id: string): Promise<TrainingFile> {
  return invokeParsed(TrainingFile, 'training_file', { id });
}

export function retryTraining(id: string): Promise<unknown> {
  return invokeCommand('retry_training', { id });
}
