import { invokeDeclared } from '../invoke';
import type { TrainingFile, TrainingState } from '../records/training';

export function getTraining(reportKind: string): Promise<TrainingState> {
  return invokeDeclared('get_training', { reportKind });
}

export function uploadTraining(ids: readonly string[], reportKind: string): Promise<TrainingState> {
  return invokeDeclared('upload_training', { ids: [...ids], reportKind });
}

export function trainingFile(id: string): Promise<TrainingFile> {
  return invokeDeclared('training_file', { id });
}

export function retryTraining(id: string): Promise<unknown> {
  return invokeDeclared('retry_training', { id });
}
