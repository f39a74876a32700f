export { AccountRecords, type RecordKey } from './accountRecords.svelte';
export { RecordClock, type Ticket, type Write } from './clock';
export { FormDraft } from './formDraft.svelte';
export { mergeProfile, PROFILE_PARTS, type ProfilePart } from './profileParts';
export { SessionSaves, type SavedRecord, type SaveKind, type SaveNotice } from './saves.svelte';
