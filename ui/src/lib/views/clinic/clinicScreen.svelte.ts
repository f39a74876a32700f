import { HostWork } from '$lib/host/hostWork.svelte';
import type { PreparedLogoView } from '$lib/host/records/files';
import type { ClinicRecord, MeProfile } from '$lib/host/records/profile';
import { Latest, type Lifetime } from '$lib/lifetime';
import {
  CLINIC_OPTIONAL_FIELDS,
  clinicFields,
  filterClinics,
  replaceClinic,
  shownOptionalFields,
  type ClinicFields,
  type OptionalClinicField,
} from './clinicForm';
import { ClinicLogoCache } from './logoCache.svelte';
import type { ClinicServices } from './services';

/** The fields typed as text; the retention is chosen from a list. */
export type ClinicTextField = Exclude<keyof ClinicFields, 'retentionYears'>;

interface ClinicScreenOptions {
  /** The profile as the shell holds it now. */
  profile: () => MeProfile;
  /** Hands the shell the profile an action changed. */
  publish: (next: MeProfile) => void;
  services: ClinicServices;
  life: Lifetime;
}

/**
 * The clinics screen: the list and its search, the active clinic's form and its logo. The logo
 * commands act on whichever clinic is active, so the actions go one at a time: the active clinic
 * may not change while a logo is picked, sent or removed, nor while its form is saved, and a save
 * names the active clinic by its id.
 */
export class ClinicScreen {
  readonly #profile: () => MeProfile;
  readonly #publish: (next: MeProfile) => void;
  readonly #services: ClinicServices;
  // Every action on the clinics, the list asked for on mount included: each one ends the one
  // before, so a late list never brings back what a later action changed.
  readonly #records: Latest;
  readonly #logos: ClinicLogoCache;
  readonly #work = new HostWork<'list' | 'logo' | 'save'>();
  #fields: ClinicFields;
  #shown: OptionalClinicField[];
  #search = $state('');
  #picked = $state.raw<PreparedLogoView | null>(null);
  // Typed into the form since the list was last adopted.
  #edited = false;

  readonly #active = $derived.by(() => this.#profile().clinic);
  readonly #clinics = $derived.by(() => {
    const profile = this.#profile();
    return profile.clinics.length > 0 ? profile.clinics : [profile.clinic];
  });
  readonly #listed = $derived(filterClinics(this.#clinics, this.#search));
  readonly #hidden = $derived(CLINIC_OPTIONAL_FIELDS.filter((field) => !this.#shown.includes(field.key)));

  constructor({ profile, publish, services, life }: ClinicScreenOptions) {
    this.#profile = profile;
    this.#publish = publish;
    this.#services = services;
    this.#records = new Latest(life);
    this.#logos = new ClinicLogoCache(services.logo, life);
    const start = profile().clinic;
    this.#fields = $state(clinicFields(start));
    this.#shown = $state(shownOptionalFields(start));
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
    return this.#fields;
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

  /** An action runs: no other may start. */
  get locked(): boolean {
    return this.#work.busy;
  }

  get saving(): boolean {
    return this.#work.running('save');
  }

  get logoBusy(): boolean {
    return this.#work.running('logo');
  }

  get saveBlocked(): boolean {
    return this.locked || this.#fields.name.trim() === '' || this.#fields.whatsapp.trim() === '';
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
    this.#fields[field] = value;
    this.#edited = true;
  }

  setRetention(years: number): void {
    this.#fields.retentionYears = years;
    this.#edited = true;
  }

  showField(field: OptionalClinicField): void {
    if (!this.#shown.includes(field)) this.#shown = [...this.#shown, field];
  }

  /** The list asked for as the screen opens; a failure keeps the profile's and loads no logo. */
  load(): void {
    this.#records
      .begin()
      .answer(this.#services.list())
      .then(
        (list) => this.#adopt(list, true),
        () => undefined,
      );
  }

  addClinic(): Promise<void> {
    return this.#listAction(async () => {
      const created = await this.#services.create();
      return this.#services.activate(created.id);
    });
  }

  choose(clinic: ClinicRecord): void {
    if (clinic.id === this.#profile().clinic.id) return;
    void this.#listAction(() => this.#services.activate(clinic.id));
  }

  archive(clinic: ClinicRecord): Promise<void> {
    return this.#listAction(() => this.#services.archive(clinic.id));
  }

  async save(): Promise<void> {
    if (this.saveBlocked) return;
    const request = this.#records.begin();
    const fields = this.#fields;
    await this.#work.run('save', async () => {
      const saved = await request.answer(
        this.#services.update(this.#active.id, {
          label: fields.label,
          name: fields.name,
          address: fields.address,
          phone: fields.phone,
          whatsapp: fields.whatsapp,
          email: fields.email,
          website: fields.website,
          cnpj: fields.cnpj,
          reportRetentionYears: fields.retentionYears,
        }),
      );
      const profile = this.#profile();
      this.#publish({ ...profile, clinic: saved, clinics: replaceClinic(profile.clinics, saved) });
    });
  }

  async pickLogo(): Promise<void> {
    if (this.locked) return;
    const request = this.#records.begin();
    await this.#work.run('logo', async () => {
      const logo = await request.answer(this.#services.pickLogo());
      if (logo === null) return;
      this.#picked = logo;
      const clinic = await request.answer(this.#services.uploadLogo(logo.id));
      this.#logos.put(clinic.id, logo.previewDataUrl);
      this.#logoChanged(clinic);
    });
  }

  async removeLogo(): Promise<void> {
    if (this.locked) return;
    const request = this.#records.begin();
    await this.#work.run('logo', async () => {
      const clinic = await request.answer(this.#services.deleteLogo());
      this.#logos.drop(clinic.id);
      this.#logoChanged(clinic);
    });
  }

  /** `keepTyped`: what was typed into the form of a clinic that stays active is kept. */
  #adopt(list: ClinicRecord[], keepTyped = false): void {
    const profile = this.#profile();
    const chosen = list.find((clinic) => clinic.is_active) ?? profile.clinic;
    if (!(keepTyped && this.#edited && chosen.id === profile.clinic.id)) {
      this.#fields = clinicFields(chosen);
      this.#shown = shownOptionalFields(chosen);
      this.#edited = false;
    }
    this.#picked = null;
    this.#publish({ ...profile, clinic: chosen, clinics: list });
    this.#logos.load(list);
  }

  /** Runs one list-changing action, unless another action runs. */
  async #listAction(action: () => Promise<ClinicRecord[]>): Promise<void> {
    if (this.locked) return;
    const request = this.#records.begin();
    await this.#work.run('list', async () => this.#adopt(await request.answer(action())));
  }

  #logoChanged(clinic: ClinicRecord): void {
    const profile = this.#profile();
    this.#publish({ ...profile, clinic, clinics: replaceClinic(profile.clinics, clinic) });
    this.#picked = null;
  }
}
