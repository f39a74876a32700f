// The answer records are the command declaration's (declared.ts).
export { BootstrapResult, SignedInUser, SignIn, WhatsAppChallenge } from './declared';
