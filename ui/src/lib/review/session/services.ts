import {
  builderMeasurements,
  discardReportPdf,
  discardWorksheetFile,
  generateReport,
  pickWorksheetFiles,
  processWorksheet,
  recalculateReport,
  resolveReviewPatient,
  validateReport,
} from '$lib/host/commands';
import type { ReviewServices } from '../model/types';

/** The host wrappers a review calls outside tests. */
export const defaultReviewServices: ReviewServices = {
  recalculate: (context, extracted) => recalculateReport(context, extracted),
  validate: (context, extracted, conclusionOverride, supersedesReportID, clinicID) =>
    validateReport(context, extracted, conclusionOverride, supersedesReportID, clinicID),
  resolvePatient: (input) => resolveReviewPatient(input),
  pickAdditional: (currentIDs) => pickWorksheetFiles(currentIDs),
  processAdditional: (ids, context) => processWorksheet(ids, context),
  discardAdditional: (id) => discardWorksheetFile(id),
  builderMeasurements: (reportKind, extracted, styleGuide) =>
    builderMeasurements(reportKind, extracted, styleGuide),
  generate: (input) => generateReport(input),
  discardIssued: (handle) => discardReportPdf(handle),
};

/** The default services with some replaced. */
export function reviewServices(overrides: Partial<ReviewServices> = {}): ReviewServices {
  return { ...defaultReviewServices, ...overrides };
}
