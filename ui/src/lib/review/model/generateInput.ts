import type { GenerateReportInput } from '$lib/host/commands/reports';
import type { ReviewSeed, ReviewSnapshot } from './types';
import { copyJson, trimOrNull } from './values';

/** What one emission is built from: the review's seed, its state when it was asked for, and its id. */
export interface EmissionRequest {
  readonly seed: Pick<ReviewSeed, 'rectification'>;
  readonly state: Pick<
    ReviewSnapshot,
    | 'context'
    | 'extracted'
    | 'conclusionOverride'
    | 'rectificationKind'
    | 'extractedOriginal'
    | 'extractionProof'
    | 'selectedClinicID'
  >;
  readonly emissionID: string;
}

/**
 * The emission's input. A rectification never carries a reading's values or
 * proof: the issued report it supersedes already holds them.
 */
export function buildGenerateInput({ seed, state, emissionID }: EmissionRequest): GenerateReportInput {
  const rectifying = seed.rectification !== null;
  const { extractionProof } = state;
  const proof = rectifying || trimOrNull(extractionProof) === null ? null : extractionProof;
  return {
    emission_id: emissionID,
    context: copyJson(state.context),
    extracted: copyJson(state.extracted),
    extracted_original: proof === null ? null : copyJson(state.extractedOriginal),
    extraction_proof: proof,
    conclusion_override: trimOrNull(state.conclusionOverride),
    supersedes_report_id: seed.rectification?.reportID ?? null,
    rectification: rectifying ? state.rectificationKind : null,
    clinic_id: state.selectedClinicID,
  };
}
