import { discardWorksheetFile, getTraining } from '$lib/host/commands';

/** What the new-report screen asks of the host. */
export interface NewReportServices {
  getTraining: typeof getTraining;
  discardWorksheetFile: typeof discardWorksheetFile;
}

export const hostNewReportServices: NewReportServices = { getTraining, discardWorksheetFile };
