// The answer records are the command declaration's (declared.ts).
export {
  CalculationStatus,
  DerivedValue,
  DerivedValuePremise,
  ExtractionNotice,
  RecalculationResult,
  WorksheetResult,
} from './declared';
