import { HostWork } from '$lib/host/hostWork.svelte';
import type { PreparedLogoView } from '$lib/host/records/files';
import type { ClinicRecord, MeProfile } from '$lib/host/records/profile';
import type { Lifetime } from '$lib/lifetime';
import { FormDraft, type AccountRecords } from '$lib/records';
import {
  CLINIC_OPTIONAL_FIELDS,
  clinicFields,
  filterClinics,
  shownOptionalFields,
  type ClinicFields,
  type OptionalClinicField,
} from './clinicForm';
import { ClinicLogoCache } from './logoCache.svelte';
import type { ClinicServices } from './services';

/** The fields typed as text; the retention is chosen from a list. */
export type ClinicTextField = Exclude<keyof ClinicFields, 'retentionYears'>;

interface ClinicScreenOptions {
  /** The profile as the session's records hold it now. */
  profile: () => MeProfile;
  /** The session's records, where every change of the clinics is made. */
  records: AccountRecords;
  services: ClinicServices;
  life: Lifetime;
}

/**
 * The clinics screen: the list and its search, the active clinic's form and its logo. The logo
 * commands act on whichever clinic is active, so the actions go one at a time: the active clinic
 * may not change while a logo is picked, sent or removed, nor while its form is saved, and a save
 * names the active clinic by its id. The changes are the session's: one left running by an
 * earlier visit holds this one's actions back too, and its answer reaches the records. After a
 * change that may have acted without saying so, the list is read again, and no logo goes out or
 * is removed before a read has told which clinic the service holds active.
 */
export class ClinicScreen {
  readonly #profile: () => MeProfile;
  readonly #records: AccountRecords;
  readonly #services: ClinicServices;
  readonly #life: Lifetime;
  readonly #logos: ClinicLogoCache;
  readonly #work = new HostWork<'list' | 'logo' | 'save'>();
  readonly #draft: FormDraft<ClinicFields>;
  // Optional fields the form keeps showing for a clinic besides those it has a value for:
  // added by the physician, or shown when a save emptied them.
  #kept = $state.raw<{ of: string; fields: readonly OptionalClinicField[] }>({ of: '', fields: [] });
  #search = $state('');
  #picked = $state.raw<PreparedLogoView | null>(null);

  readonly #active = $derived.by(() => this.#profile().clinic);
  readonly #clinics = $derived.by(() => {
    const profile = this.#profile();
    return profile.clinics.length > 0 ? profile.clinics : [profile.clinic];
  });
  readonly #listed = $derived(filterClinics(this.#clinics, this.#search));
  readonly #shown = $derived.by((): OptionalClinicField[] => {
    const active = this.#active;
    const kept = this.#kept.of === active.id ? this.#kept.fields : [];
    const own = shownOptionalFields(active);
    return CLINIC_OPTIONAL_FIELDS.map((field) => field.key).filter(
      (key) => own.includes(key) || kept.includes(key),
    );
  });
  readonly #hidden = $derived(CLINIC_OPTIONAL_FIELDS.filter((field) => !this.#shown.includes(field.key)));

  constructor({ profile, records, services, life }: ClinicScreenOptions) {
    this.#profile = profile;
    this.#records = records;
    this.#services = services;
    this.#life = life;
    this.#logos = new ClinicLogoCache(services.logo, life);
    // What was typed belongs to the clinic it was typed into, while it stays the active one.
    this.#draft = new FormDraft(
      () => clinicFields(this.#active),
      () => this.#active.id,
    );
  }

  get active(): ClinicRecord {
    return this.#active;
  }

  /** Every clinic; the active one alone while the profile lists none. */
  get clinics(): readonly ClinicRecord[] {
    return this.#clinics;
  }

  /** The clinics the search finds. */
  get listed(): readonly ClinicRecord[] {
    return this.#listed;
  }

  get search(): string {
    return this.#search;
  }

  get fields(): Readonly<ClinicFields> {
    return this.#draft.values;
  }

  /** The optional fields the form shows. */
  get shown(): readonly OptionalClinicField[] {
    return this.#shown;
  }

  /** The optional fields "Adicionar" still offers. */
  get hidden(): typeof CLINIC_OPTIONAL_FIELDS {
    return this.#hidden;
  }

  get error(): string | null {
    return this.#work.error;
  }

  /** An action runs, begun here or on an earlier visit: no other may start. */
  get locked(): boolean {
    return this.#work.busy || this.#records.saves.running('clinic') || this.#records.clinicsHeld;
  }

  get saving(): boolean {
    return this.#work.running('save');
  }

  get logoBusy(): boolean {
    return this.#work.running('logo');
  }

  get saveBlocked(): boolean {
    const fields = this.fields;
    return this.locked || fields.name.trim() === '' || fields.whatsapp.trim() === '';
  }

  /** The logo just picked, shown before its upload has ended. */
  get picked(): PreparedLogoView | null {
    return this.#picked;
  }

  /** The active clinic's logo as shown: the picked one, else the one held for it. */
  get shownLogo(): string | null {
    return this.#picked?.previewDataUrl ?? this.#logos.get(this.#active.id) ?? null;
  }

  logoOf(clinicId: string): string | undefined {
    return this.#logos.get(clinicId);
  }

  setSearch(text: string): void {
    this.#search = text;
  }

  setText(field: ClinicTextField, value: string): void {
    this.#draft.set(field, value);
  }

  setRetention(years: number): void {
    this.#draft.set('retentionYears', years);
  }

  showField(field: OptionalClinicField): void {
    if (!this.#shown.includes(field)) this.#keep([...this.#shown, field]);
  }

  /** The list asked for as the screen opens; a failure keeps the profile's and loads no logo. */
  load(): void {
    this.#read().catch(() => undefined);
  }

  async #read(): Promise<void> {
    const read = this.#records.read();
    const list = await this.#life.answer(this.#services.list());
    this.#records.clinicsRead(read, list);
    this.#logos.load(this.#clinics);
  }

  /**
   * Whether the logo commands, which act on whichever clinic the service holds active, may act
   * for the one shown: after a change of unknown outcome, once a list read has told which it is
   * and it is still the one shown.
   */
  async #activeKnown(): Promise<boolean> {
    if (!this.#records.clinicsInDoubt) return true;
    const shown = this.#active.id;
    await this.#read();
    return !this.#records.clinicsInDoubt && this.#active.id === shown;
  }

  /** After a change that failed: read the list again if the change may have acted. */
  #afterFailure(succeeded: boolean): void {
    if (!succeeded && this.#records.clinicsInDoubt) this.load();
  }

  #record(clinic: ClinicRecord): { key: string; name: string } {
    return { key: clinic.id, name: clinic.name };
  }

  addClinic(): Promise<void> {
    return this.#listAction(async () => {
      const created = await this.#services.create();
      return this.#services.activate(created.id);
    });
  }

  choose(clinic: ClinicRecord): void {
    if (clinic.id === this.#active.id) return;
    void this.#listAction(() => this.#services.activate(clinic.id), clinic);
  }

  archive(clinic: ClinicRecord): Promise<void> {
    return this.#listAction(() => this.#services.archive(clinic.id), clinic);
  }

  async save(): Promise<void> {
    if (this.saveBlocked) return;
    const id = this.#active.id;
    const record = this.#record(this.#active);
    const sent = { ...this.#draft.values };
    const saved = await this.#work.run('save', async () => {
      await this.#records.saveClinic(
        this.#life,
        () =>
          this.#services.update(id, {
            label: sent.label,
            name: sent.name,
            address: sent.address,
            phone: sent.phone,
            whatsapp: sent.whatsapp,
            email: sent.email,
            website: sent.website,
            cnpj: sent.cnpj,
            reportRetentionYears: sent.retentionYears,
          }),
        record,
      );
      // A field emptied by the save stays in the form.
      this.#keep(this.#shown);
      this.#draft.saved(sent);
    });
    this.#afterFailure(saved);
  }

  async pickLogo(): Promise<void> {
    if (this.locked) return;
    const record = this.#record(this.#active);
    const done = await this.#work.run('logo', async () => {
      if (!(await this.#activeKnown())) return;
      const logo = await this.#life.answer(this.#services.pickLogo());
      if (logo === null) return;
      this.#picked = logo;
      const clinic = await this.#records.saveClinic(
        this.#life,
        () => this.#services.uploadLogo(logo.id),
        record,
      );
      this.#logos.put(clinic.id, logo.previewDataUrl);
      this.#picked = null;
    });
    this.#afterFailure(done);
  }

  async removeLogo(): Promise<void> {
    if (this.locked) return;
    const record = this.#record(this.#active);
    const done = await this.#work.run('logo', async () => {
      if (!(await this.#activeKnown())) return;
      const clinic = await this.#records.saveClinic(this.#life, () => this.#services.deleteLogo(), record);
      this.#logos.drop(clinic.id);
      this.#picked = null;
    });
    this.#afterFailure(done);
  }

  #keep(fields: readonly OptionalClinicField[]): void {
    this.#kept = { of: this.#active.id, fields };
  }

  /** Runs one list-changing action, unless another action runs. */
  async #listAction(action: () => Promise<ClinicRecord[]>, record?: ClinicRecord): Promise<void> {
    if (this.locked) return;
    const done = await this.#work.run('list', async () => {
      await this.#records.saveClinicList(this.#life, action, record && this.#record(record));
      this.#picked = null;
      this.#logos.load(this.#clinics);
    });
    this.#afterFailure(done);
  }
}
