import type { GenerateReportInput } from '$lib/host/commands/reports';
import type { RectificationKind, ReviewSeed } from './types';
import { copyJson, trimOrNull, type ValueMap } from './values';

/**
 * The emission's input. A rectification never carries a reading's values or
 * proof: the issued report it supersedes already holds them.
 */
export function buildGenerateInput(
  seed: Pick<ReviewSeed, 'rectification'>,
  context: ValueMap,
  extracted: ValueMap,
  emissionID: string,
  conclusionOverride: string | null,
  rectificationKind: RectificationKind | null,
  extractedOriginal: Readonly<ValueMap>,
  extractionProof: string | null,
  clinicID: string | null,
): GenerateReportInput {
  const rectifying = seed.rectification !== null;
  const proof = rectifying || trimOrNull(extractionProof) === null ? null : extractionProof;
  return {
    emission_id: emissionID,
    context: copyJson(context),
    extracted: copyJson(extracted),
    extracted_original: proof === null ? null : copyJson(extractedOriginal),
    extraction_proof: proof,
    conclusion_override: trimOrNull(conclusionOverride),
    supersedes_report_id: seed.rectification?.reportID ?? null,
    rectification: rectifying ? rectificationKind : null,
    clinic_id: clinicID,
  };
}
