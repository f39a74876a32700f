import { discardWorksheetFile, pickWorksheetFiles } from '$lib/host/commands/files';
import { getTraining, retryTraining, trainingFile, uploadTraining } from '$lib/host/commands/training';
import type { StagedFileView } from '$lib/host/records/files';
import type { TrainingFile, TrainingState } from '$lib/host/records/training';

/** What the training screen asks of the host. */
export interface TrainingServices {
  get(reportKind: string): Promise<TrainingState>;
  pickFiles(): Promise<StagedFileView[]>;
  upload(ids: readonly string[], reportKind: string): Promise<TrainingState>;
  discard(id: string): Promise<unknown>;
  file(sampleId: string): Promise<TrainingFile>;
  retry(sampleId: string): Promise<unknown>;
}

export const hostTrainingServices: TrainingServices = {
  get: getTraining,
  pickFiles: () => pickWorksheetFiles([]),
  upload: uploadTraining,
  discard: discardWorksheetFile,
  file: trainingFile,
  retry: retryTraining,
};
