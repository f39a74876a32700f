// The answer records are the command declaration's (declared.ts).
export {
  AccountSummary,
  ClinicList,
  ClinicRecord,
  EquipmentRecord,
  MeProfile,
  MeUser,
  PriceTier,
  ReferencePreferencesReply,
  SignatureDrawing,
  SignaturePoint,
} from './declared';
