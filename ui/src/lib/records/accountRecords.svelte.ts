import { SvelteMap } from 'svelte/reactivity';
import type { PatientRecord } from '$lib/host/records/patients';
import type { ClinicRecord, MeProfile } from '$lib/host/records/profile';
import type { Lifetime } from '$lib/lifetime';
import { RecordClock, type Ticket } from './clock';
import { mergeProfile, type ProfilePart } from './profileParts';
import { SessionSaves, type SaveKind } from './saves.svelte';

/** A record of the home: a part of the profile, or one patient by id. */
export type RecordKey = ProfilePart | `patient:${string}`;

const patientKey = (id: string): RecordKey => `patient:${id}`;

/**
 * The signed-in physician's profile and the account records that several screens show, held
 * for the session. Every answer about them is applied here, ordered by one clock: a write's
 * answer always applies unless a newer write's has, and a read's only to the records no write
 * touched since before it was sent. Saves run here too, so that they outlive their screens.
 */
export class AccountRecords {
  readonly saves: SessionSaves;
  readonly #session: Lifetime;
  readonly #clock = new RecordClock<RecordKey>();
  #profile = $state.raw<MeProfile | null>(null);
  // Every patient an answer of this session carried, as its newest answer has it.
  readonly #patients = new SvelteMap<string, PatientRecord>();

  constructor(session: Lifetime) {
    this.#session = session;
    this.saves = new SessionSaves(session);
  }

  get profile(): MeProfile | null {
    return this.#profile;
  }

  /** The patient as the newest answer about it has it; none before one came. */
  patient(id: string): PatientRecord | undefined {
    return this.#patients.get(id);
  }

  /** A read goes out now: its ticket orders its answer against the writes. */
  read(): Ticket {
    return this.#clock.read();
  }

  /** The profile read at `ticket` (`get_me`) has come: each part a newer write has not touched applies. */
  profileRead(ticket: Ticket, answer: MeProfile): void {
    this.#mergeProfile(answer, (part) => this.#clock.takeRead(part, ticket));
  }

  /** The clinics listed at `ticket` have come. */
  clinicsRead(ticket: Ticket, list: readonly ClinicRecord[]): void {
    if (this.#clock.takeRead('clinics', ticket)) this.#setClinics(list);
  }

  /** The patients a search sent at `ticket` found, each as the home has it once the answer is in. */
  patientsRead(ticket: Ticket, found: readonly PatientRecord[]): PatientRecord[] {
    return found.map((patient) => {
      if (this.#clock.takeRead(patientKey(patient.id), ticket)) this.#patients.set(patient.id, patient);
      return this.#patients.get(patient.id) ?? patient;
    });
  }

  /** The balance an emission left (its answer carries it); a profile read sent before it keeps away. */
  emissionBalance(balanceCents: number): void {
    const write = this.#clock.write(['account']);
    const shown = this.#profile;
    if (shown !== null && this.#clock.takeWrite('account', write.ticket))
      this.#profile = { ...shown, account: { ...shown.account, balance_cents: balanceCents } };
    write.done();
  }

  /** Saves the physician's name and council numbers (`update_profile`) as `screen`'s save. */
  saveProfile(screen: Lifetime, send: () => Promise<MeProfile>): Promise<MeProfile> {
    return this.#savePhysician('profile', screen, send);
  }

  /** Saves the signature with the name and council numbers (`save_doctor_signature`). */
  saveSignature(screen: Lifetime, send: () => Promise<MeProfile>): Promise<MeProfile> {
    return this.#savePhysician('signature', screen, send);
  }

  /**
   * Saves the reference preferences. Saves may overlap; the newest one's answer is the one
   * that stays. The returned promise settles as the save does, in any case; its failure is a
   * notice when `shownBy` (the review that chose) has ended by then.
   */
  savePreferences(
    shownBy: Lifetime | null,
    send: () => Promise<Record<string, string>>,
  ): Promise<Record<string, string>> {
    return this.saves.track(
      'preferences',
      shownBy,
      this.#write(['preferences'], send, (saved, ticket) => {
        const shown = this.#profile;
        if (shown !== null && this.#clock.takeWrite('preferences', ticket))
          this.#profile = { ...shown, reference_preferences: { ...saved } };
      }),
    );
  }

  /** A change of the clinics answered with their list (adding, activating, archiving). */
  saveClinicList(screen: Lifetime, send: () => Promise<ClinicRecord[]>): Promise<ClinicRecord[]> {
    return this.saves.run('clinic', screen, () =>
      this.#write(['clinics'], send, (list, ticket) => {
        if (this.#clock.takeWrite('clinics', ticket)) this.#setClinics(list);
      }),
    );
  }

  /** A change of one clinic answered with its record (its fields, its logo). */
  saveClinic(screen: Lifetime, send: () => Promise<ClinicRecord>): Promise<ClinicRecord> {
    return this.saves.run('clinic', screen, () =>
      this.#write(['clinics'], send, (clinic, ticket) => {
        const shown = this.#profile;
        if (shown === null || !this.#clock.takeWrite('clinics', ticket)) return;
        this.#profile = {
          ...shown,
          clinic: shown.clinic.id === clinic.id ? clinic : shown.clinic,
          clinics: shown.clinics.map((entry) => (entry.id === clinic.id ? clinic : entry)),
        };
      }),
    );
  }

  /** Creates a patient (`id` null) or saves one, as `screen`'s save. */
  savePatient(
    screen: Lifetime,
    id: string | null,
    send: () => Promise<PatientRecord>,
  ): Promise<PatientRecord> {
    return this.saves.run('patient', screen, () => this.writePatient(id, send, (saved) => saved));
  }

  /**
   * A write of the patient `id` (none for a new one) whose answer carries the patient as the
   * service then has it; the returned promise settles as the write does, for its caller to show.
   */
  writePatient<T>(
    id: string | null,
    send: () => Promise<T>,
    patientOf: (answer: T) => PatientRecord,
  ): Promise<T> {
    return this.#write(id === null ? [] : [patientKey(id)], send, (answer, ticket) => {
      const saved = patientOf(answer);
      if (this.#clock.takeWrite(patientKey(saved.id), ticket)) this.#patients.set(saved.id, saved);
    });
  }

  #savePhysician(kind: SaveKind, screen: Lifetime, send: () => Promise<MeProfile>): Promise<MeProfile> {
    return this.saves.run(kind, screen, () =>
      this.#write(['physician'], send, (saved, ticket) =>
        // The rest of the profile it carries is as the service had it then: a read's.
        this.#mergeProfile(saved, (part) =>
          part === 'physician' ? this.#clock.takeWrite(part, ticket) : this.#clock.takeRead(part, ticket),
        ),
      ),
    );
  }

  /**
   * Sends a write of `keys` and applies its answer while the session lasts, whether or not
   * anyone still waits for it; the returned promise settles as the write does.
   */
  async #write<T>(
    keys: RecordKey[],
    send: () => Promise<T>,
    apply: (answer: T, ticket: Ticket) => void,
  ): Promise<T> {
    const write = this.#clock.write(keys);
    try {
      const answer = await send();
      if (this.#session.alive) apply(answer, write.ticket);
      return answer;
    } finally {
      write.done();
    }
  }

  #mergeProfile(answer: MeProfile, takes: (part: ProfilePart) => boolean): void {
    const merged = mergeProfile(this.#profile, answer, takes);
    if (merged !== null) this.#profile = merged;
  }

  #setClinics(list: readonly ClinicRecord[]): void {
    const shown = this.#profile;
    if (shown === null) return;
    const active = list.find((clinic) => clinic.is_active) ?? shown.clinic;
    this.#profile = { ...shown, clinic: active, clinics: [...list] };
  }
}
