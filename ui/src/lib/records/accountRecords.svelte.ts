import { SvelteMap } from 'svelte/reactivity';
import type { PatientRecord } from '$lib/host/records/patients';
import type { ClinicRecord, MeProfile } from '$lib/host/records/profile';
import { Latest, type Lifetime } from '$lib/lifetime';
import { plainlyRefused } from '$lib/host/errors';
import { RecordClock, type Ticket } from './clock';
import { PreferenceQueue } from './preferenceQueue';
import { mergeProfile, type ProfilePart } from './profileParts';
import { SessionSaves, type SavedRecord, type SaveKind } from './saves.svelte';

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
  // The patients a write of this session answered, and when on the clock: a search sent before
  // then may not have found them.
  readonly #patientsWritten = new SvelteMap<string, { at: Ticket; created: boolean }>();
  // What each patient's save under way sends, so that her form opens from it.
  readonly #patientsSending = new SvelteMap<string, Partial<PatientRecord>>();
  // Set when a change of the clinics failed without the service plainly refusing it: which
  // clinic the service holds active is unknown until a list read sent after it is taken.
  // Infinite while a change an earlier session left out may still reach the service.
  #clinicsDoubt = $state<Ticket | null>(null);
  // The changes of the clinics under way, and those of the physician's name, numbers and signature.
  readonly #clinicWrites = new Set<Promise<unknown>>();
  readonly #physicianWrites = new Set<Promise<unknown>>();
  #newPatients = 0;
  readonly #preferences: PreferenceQueue;
  readonly #profileLoad: Latest;

  /** `earlier`: the records of the session before, whose changes may still be under way. */
  constructor(session: Lifetime, earlier?: AccountRecords) {
    this.#session = session;
    const left = earlier === undefined ? [] : [...earlier.#clinicWrites];
    if (left.length > 0) {
      this.#clinicsDoubt = Number.POSITIVE_INFINITY;
      void Promise.allSettled(left).then(() => {
        this.#clinicsDoubt = this.#clock.read();
      });
    }
    this.saves = new SessionSaves(session);
    this.#preferences = new PreferenceQueue(
      () => this.#profile?.reference_preferences ?? {},
      () => session.alive,
    );
    this.#profileLoad = new Latest(session);
  }

  get profile(): MeProfile | null {
    return this.#profile;
  }

  /** The patient as the newest answer about it has it; none before one came. */
  patient(id: string): PatientRecord | undefined {
    return this.#patients.get(id);
  }

  /**
   * What the save of the patient `id` under way sends, over her record: her form opens from it,
   * so that a second save cannot put back what the first corrects.
   */
  patientSending(id: string): Partial<PatientRecord> | undefined {
    return this.#patientsSending.get(id);
  }

  /** A write of the patient `id` is out: no other save of her may start meanwhile. */
  patientWriting(id: string): boolean {
    // Read through the reactive map, so that a view follows it.
    return this.#patientsSending.has(id) || this.#clock.writing(patientKey(id));
  }

  /**
   * The patients a write answered after the read sent at `ticket`, newest first, each with
   * whether the write created her.
   */
  patientsWrittenSince(ticket: Ticket): { patient: PatientRecord; created: boolean }[] {
    const written: { at: Ticket; patient: PatientRecord; created: boolean }[] = [];
    for (const [id, { at, created }] of this.#patientsWritten) {
      const patient = this.#patients.get(id);
      if (at > ticket && patient !== undefined) written.push({ at, patient, created });
    }
    return written.sort((a, b) => b.at - a.at).map(({ patient, created }) => ({ patient, created }));
  }

  /**
   * A change of the clinics ended without the service's plain refusal, and no list read since
   * has told which clinic is active: nothing that acts on the active clinic may go out.
   */
  get clinicsInDoubt(): boolean {
    return this.#clinicsDoubt !== null;
  }

  /** A change of the clinics an earlier session left out has not ended: no other may start. */
  get clinicsHeld(): boolean {
    return this.#clinicsDoubt === Number.POSITIVE_INFINITY;
  }

  /** A read goes out now: its ticket orders its answer against the writes. */
  read(): Ticket {
    return this.#clock.read();
  }

  /** The profile read at `ticket` (`get_me`) has come: each part a newer write has not touched applies. */
  profileRead(ticket: Ticket, answer: MeProfile): void {
    if (!this.#session.alive) return;
    this.#mergeProfile(answer, (part) => this.#clock.takeRead(part, ticket));
  }

  /** The clinics listed at `ticket` have come. */
  clinicsRead(ticket: Ticket, list: readonly ClinicRecord[]): void {
    if (!this.#session.alive || !this.#clock.takeRead('clinics', ticket)) return;
    this.#setClinics(list);
    if (this.#clinicsDoubt !== null && ticket > this.#clinicsDoubt) this.#clinicsDoubt = null;
  }

  /** The patients a search sent at `ticket` found, each as the home has it once the answer is in. */
  patientsRead(ticket: Ticket, found: readonly PatientRecord[]): PatientRecord[] {
    return found.map((patient) => {
      if (this.#session.alive && this.#clock.takeRead(patientKey(patient.id), ticket))
        this.#patients.set(patient.id, patient);
      return this.#patients.get(patient.id) ?? patient;
    });
  }

  /** The balance an emission left (its answer carries it); a profile read sent before it keeps away. */
  emissionBalance(balanceCents: number): void {
    if (!this.#session.alive) return;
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
   * Chooses `value` for the reference preference `key`. One save is out at a time; the choices
   * made meanwhile go out together in the next, with the rest of the map as the page then holds
   * it, since the service keeps the whole map each save sends. `send` saves a whole map. The
   * returned promise settles as the save that carries the choice does; its failure is a notice
   * when `shownBy` (the review that chose) has ended by then.
   */
  choosePreference(
    shownBy: Lifetime | null,
    key: string,
    value: string,
    send: (map: Record<string, string>) => Promise<Record<string, string>>,
  ): Promise<Record<string, string>> {
    if (this.#profile === null) return Promise.resolve({});
    return this.saves.track(
      'preferences',
      shownBy,
      this.#preferences.choose(key, value, (map) =>
        this.#write(
          ['preferences'],
          () => send(map),
          (saved, ticket) => {
            const shown = this.#profile;
            if (shown !== null && this.#clock.takeWrite('preferences', ticket))
              this.#profile = { ...shown, reference_preferences: { ...saved } };
          },
        ),
      ),
    );
  }

  /**
   * After an emission: the balance its answer carried (null: unknown), then the profile as
   * `load` (`get_me`) reads it; a newer reload overtakes an older one, and a save begun
   * meanwhile keeps what it wrote.
   */
  reloadAfterEmission(balanceCents: number | null, load: () => Promise<MeProfile>): Promise<void> {
    if (balanceCents !== null) this.emissionBalance(balanceCents);
    const request = this.#profileLoad.begin();
    return request.run(async () => {
      const read = this.read();
      try {
        this.profileRead(read, await request.answer(load()));
      } catch {
        // The balance the emission gave stands.
      }
    });
  }

  /** A change of the clinics answered with their list (adding, activating, archiving). */
  saveClinicList(
    screen: Lifetime,
    send: () => Promise<ClinicRecord[]>,
    record?: SavedRecord,
  ): Promise<ClinicRecord[]> {
    return this.saves.run(
      'clinic',
      screen,
      () =>
        this.#clinicWrite(send, (list, ticket) => {
          if (!this.#clock.takeWrite('clinics', ticket)) return;
          this.#setClinics(list);
          // Sent after the doubt arose, its list tells which clinic is active.
          if (this.#clinicsDoubt !== null && ticket > this.#clinicsDoubt) this.#clinicsDoubt = null;
        }),
      record,
    );
  }

  /** A change of one clinic answered with its record (its fields, its logo). */
  saveClinic(
    screen: Lifetime,
    send: () => Promise<ClinicRecord>,
    record?: SavedRecord,
  ): Promise<ClinicRecord> {
    return this.saves.run(
      'clinic',
      screen,
      () =>
        this.#clinicWrite(send, (clinic, ticket) => {
          const shown = this.#profile;
          if (shown === null || !this.#clock.takeWrite('clinics', ticket)) return;
          // An answer that calls its clinic the active one is the service's word on which is.
          const active = clinic.is_active ? clinic : shown.clinic.id === clinic.id ? clinic : shown.clinic;
          this.#profile = {
            ...shown,
            clinic: active,
            clinics: shown.clinics.map((entry) =>
              entry.id === clinic.id
                ? clinic
                : clinic.is_active && entry.is_active
                  ? { ...entry, is_active: false }
                  : entry,
            ),
          };
        }),
      record,
    );
  }

  /** Creates a patient (`id` null) or saves one, as `screen`'s save. */
  savePatient(
    screen: Lifetime,
    id: string | null,
    sent: Pick<PatientRecord, 'full_name' | 'birthdate' | 'cpf'>,
    send: () => Promise<PatientRecord>,
  ): Promise<PatientRecord> {
    const record = { key: id ?? `new:${++this.#newPatients}`, name: sent.full_name };
    return this.saves.run(
      'patient',
      screen,
      () => {
        if (id === null) return this.writePatient(id, send, (saved) => saved);
        this.#patientsSending.set(id, sent);
        const written = this.writePatient(id, send, (saved) => saved);
        const ended = () => {
          if (this.#patientsSending.get(id) === sent) this.#patientsSending.delete(id);
        };
        written.then(ended, ended);
        return written;
      },
      record,
    );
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
      this.#patientsWritten.set(saved.id, { at: this.#clock.read(), created: id === null });
    });
  }

  /**
   * Settles once no save of the physician's name, council numbers or signature is out, which a
   * report issued meanwhile could print as they were before; never once the session has ended.
   */
  async physicianSaved(): Promise<void> {
    while (this.#physicianWrites.size > 0)
      await this.#session.answer(Promise.allSettled([...this.#physicianWrites]));
    await this.#session.answer(Promise.resolve());
  }

  #savePhysician(kind: SaveKind, screen: Lifetime, send: () => Promise<MeProfile>): Promise<MeProfile> {
    return this.saves.run(kind, screen, () => {
      const written = this.#write(['physician'], send, (saved, ticket) =>
        // The rest of the profile it carries is as the service had it then: a read's.
        this.#mergeProfile(saved, (part) =>
          part === 'physician' ? this.#clock.takeWrite(part, ticket) : this.#clock.takeRead(part, ticket),
        ),
      );
      this.#physicianWrites.add(written);
      const ended = () => this.#physicianWrites.delete(written);
      written.then(ended, ended);
      return written;
    });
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

  /** A write of the clinics; one that may have acted without saying so leaves them in doubt. */
  async #clinicWrite<T>(send: () => Promise<T>, apply: (answer: T, ticket: Ticket) => void): Promise<T> {
    const written = this.#write(['clinics'], send, apply);
    this.#clinicWrites.add(written);
    try {
      return await written;
    } catch (failure) {
      if (!plainlyRefused(failure) && !this.clinicsHeld) this.#clinicsDoubt = this.#clock.read();
      throw failure;
    } finally {
      this.#clinicWrites.delete(written);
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
