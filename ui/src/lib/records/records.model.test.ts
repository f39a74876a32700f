import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { PatientRecord } from '$lib/host/records/patients';
import type { ClinicRecord, MeProfile } from '$lib/host/records/profile';
import { Lifetime } from '$lib/lifetime';
import { ClinicScreen } from '$lib/screens/clinic/clinicScreen.svelte';
import type { ClinicServices } from '$lib/screens/clinic/services';
import { clinicRecord, sampleProfile } from '../../test/profiles';
import { AccountRecords } from './accountRecords.svelte';

/*
 * The session's records against a sequential model of the service. The page's calls wait in the
 * service's inbox; the service takes any of them in any order, acts on its state and answers;
 * an answer reaches the page in any order, or is lost after the service acted, or the request
 * fails before it was taken, or is plainly refused. Screens are left and sessions end while
 * calls are out. After every step, whatever the page shows must be what the service held at
 * the time of some answer the page received, not older than its last acknowledged write, and
 * one clinic is active; no logo ever goes into a clinic other than the one shown active.
 *
 * More runs by hand: QUILLORA_MODEL_RUNS=2000 QUILLORA_MODEL_SEED=<n> npx vitest run <this file>
 */

const RUNS = Number(process.env.QUILLORA_MODEL_RUNS ?? 300);
const SEED = Number(process.env.QUILLORA_MODEL_SEED ?? 20261217);

const CLINIC_IDS = [1, 2, 3].map((n) => `00000000-0000-4000-8000-00000000010${n}`);
const PATIENT_IDS = [1, 2].map((n) => `00000000-0000-4000-8000-00000000020${n}`);
const NAMES = ['Maria Clara Lima', 'Maria C. Lima', 'Maria Lima'];
const KEYS = ['crl', 'biometry', 'efw'];
const VALUES = ['robinson1975', 'intergrowth2014', 'who2017'];
const LOST = { code: 'network_error', message: 'Sem conexão com o servidor do Quillora.' };
const REFUSED = { code: 'conflict', message: 'Recusado.', status: 409 };
const STAMP = '2026-03-01T12:00:00Z';

interface Clinic {
  id: string;
  has_logo: boolean;
}

/** What the service holds. */
interface ServiceState {
  clinics: Clinic[];
  active: string;
  preferences: Record<string, string>;
  patients: Record<string, string>;
}

const copy = (state: ServiceState): ServiceState => structuredClone(state);

// What is compared of each record.
type Record_ = 'clinics' | 'preferences' | `patient:${string}`;

function recordOf(state: ServiceState, record: Record_): string {
  if (record === 'clinics')
    return JSON.stringify(
      state.clinics.map((clinic) => [clinic.id, clinic.has_logo, clinic.id === state.active]),
    );
  if (record === 'preferences') return JSON.stringify(sorted(state.preferences));
  return state.patients[record.slice('patient:'.length)] ?? '';
}

function shownOf(records: AccountRecords, record: Record_): string {
  const profile = records.profile!;
  if (record === 'clinics')
    return JSON.stringify(profile.clinics.map((clinic) => [clinic.id, clinic.has_logo, clinic.is_active]));
  if (record === 'preferences') return JSON.stringify(sorted(profile.reference_preferences));
  return records.patient(record.slice('patient:'.length))?.full_name ?? '';
}

const sorted = (map: Record<string, string>) => Object.entries(map).sort(([a], [b]) => a.localeCompare(b));

const RECORDS: Record_[] = ['clinics', 'preferences', ...PATIENT_IDS.map((id) => `patient:${id}` as const)];

function clinicAnswer(state: ServiceState, clinic: Clinic): ClinicRecord {
  return clinicRecord({
    id: clinic.id,
    name: `Clínica ${clinic.id.slice(-1)}`,
    whatsapp: '41999990000',
    has_logo: clinic.has_logo,
    is_active: clinic.id === state.active,
  });
}

const listAnswer = (state: ServiceState) => state.clinics.map((clinic) => clinicAnswer(state, clinic));

const patientAnswer = (id: string, name: string): PatientRecord => ({
  id,
  full_name: name,
  cpf: null,
  birthdate: '1990-05-17',
  created_at: STAMP,
  updated_at: STAMP,
});

function meAnswer(state: ServiceState): MeProfile {
  const list = listAnswer(state);
  return {
    ...sampleProfile(),
    clinic: list.find((clinic) => clinic.is_active)!,
    clinics: list,
    reference_preferences: { ...state.preferences },
  } as MeProfile;
}

/** A call the page made: what the service does with it, and how to answer the page. */
interface Call {
  name: string;
  write: Record_[];
  act(state: ServiceState): unknown;
  resolve(answer: unknown): void;
  reject(failure: unknown): void;
  session: number;
  served?: { version: number; answer: unknown };
}

class Service {
  state: ServiceState;
  // The state after each change, by version.
  readonly versions: ServiceState[];
  inbox: Call[] = [];
  outbox: Call[] = [];
  failure: string | null = null;

  constructor() {
    this.state = {
      clinics: CLINIC_IDS.map((id) => ({ id, has_logo: false })),
      active: CLINIC_IDS[0]!,
      preferences: { crl: 'robinson1975' },
      patients: Object.fromEntries(PATIENT_IDS.map((id) => [id, NAMES[0]!])),
    };
    this.versions = [copy(this.state)];
  }

  get version(): number {
    return this.versions.length - 1;
  }

  call<T>(session: number, name: string, write: Record_[], act: (state: ServiceState) => T): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      this.inbox.push({ name, write, act, resolve: resolve as (answer: unknown) => void, reject, session });
    });
  }

  serve(index: number): void {
    const [call] = this.inbox.splice(index % this.inbox.length, 1);
    const before = JSON.stringify(this.state);
    const answer = call!.act(this.state);
    if (JSON.stringify(this.state) !== before) this.versions.push(copy(this.state));
    call!.served = { version: this.version, answer: structuredClone(answer) };
    this.outbox.push(call!);
  }
}

/** One session of the page: its records, its clinics screen, and what it was told. */
class Page {
  readonly life = new Lifetime();
  readonly records: AccountRecords;
  screen: ClinicScreen;
  screenLife: Lifetime;
  // The service's versions whose state an answer the page received carried.
  readonly received = new Set<number>([]);
  // For each record, the version its newest acknowledged write left.
  readonly acknowledged = new Map<Record_, number>();
  frozen: Record<string, string> | null = null;

  constructor(
    readonly service: Service,
    readonly id: number,
    earlier?: AccountRecords,
  ) {
    this.records = new AccountRecords(this.life, earlier);
    this.received.add(service.version);
    this.records.profileRead(this.records.read(), meAnswer(service.state));
    this.screenLife = this.life.child();
    this.screen = this.openScreen();
  }

  /** Leaves the clinics screen, if open, and opens it again. */
  openScreen(): ClinicScreen {
    this.screenLife?.end();
    this.screenLife = this.life.child();
    const screen = new ClinicScreen({
      profile: () => this.records.profile!,
      records: this.records,
      services: this.services(),
      life: this.screenLife,
    });
    screen.load();
    return screen;
  }

  #call<T>(name: string, write: Record_[], act: (state: ServiceState) => T): Promise<T> {
    return this.service.call(this.id, name, write, act);
  }

  services(): ClinicServices {
    const service = this.service;
    return {
      list: () => this.#call('list', [], (state) => listAnswer(state)),
      create: () => Promise.reject(new Error('not modelled')),
      activate: (id) =>
        this.#call('activate', ['clinics'], (state) => {
          state.active = id;
          return listAnswer(state);
        }),
      archive: () => Promise.reject(new Error('not modelled')),
      update: () => Promise.reject(new Error('not modelled')),
      pickLogo: () => {
        const intended = this.records.profile!.clinic.id;
        return Promise.resolve({
          id: intended,
          fileName: 'logo.png',
          outputBytes: 10,
          width: 10,
          height: 10,
          previewDataUrl: 'data:image/png;base64,UElDSw==',
        });
      },
      // The logo commands act on the service's active clinic; the page meant the one it showed.
      uploadLogo: (intended) =>
        this.#call('upload', ['clinics'], (state) => {
          if (state.active !== intended)
            service.failure ??= `logo meant for ${intended} went into ${state.active}`;
          const clinic = state.clinics.find((entry) => entry.id === state.active)!;
          clinic.has_logo = true;
          return clinicAnswer(state, clinic);
        }),
      logo: () => new Promise<string>(() => undefined),
      deleteLogo: () => {
        const intended = this.records.profile!.clinic.id;
        return this.#call('deleteLogo', ['clinics'], (state) => {
          if (state.active !== intended)
            service.failure ??= `logo of ${state.active} removed for ${intended}`;
          const clinic = state.clinics.find((entry) => entry.id === state.active)!;
          clinic.has_logo = false;
          return clinicAnswer(state, clinic);
        });
      },
    };
  }

  choosePreference(key: string, value: string): void {
    this.records
      .choosePreference(null, key, value, (map) =>
        this.#call('preferences', ['preferences'], (state) => {
          state.preferences = { ...map };
          return { ...map };
        }),
      )
      .catch(() => undefined);
  }

  reloadProfile(): void {
    void this.records.reloadAfterEmission(null, () => this.#call('me', [], meAnswer));
  }

  savePatient(index: number, name: string): void {
    const id = PATIENT_IDS[index % PATIENT_IDS.length]!;
    // As the patients screen does: a second save of her waits for the first to end.
    if (this.records.patientWriting(id)) return;
    const sent = patientAnswer(id, name);
    this.records
      .savePatient(this.life.child(), id, sent, () =>
        this.#call('patient', [`patient:${id}`], (state) => {
          state.patients[id] = name;
          return patientAnswer(id, name);
        }),
      )
      .catch(() => undefined);
  }

  search(): void {
    const read = this.records.read();
    this.#call('search', [], (state) =>
      Object.entries(state.patients).map(([id, name]) => patientAnswer(id, name)),
    ).then(
      (found) => this.records.patientsRead(read, found),
      () => undefined,
    );
  }

  /** The answer of `call` reaches this page. */
  answered(call: Call): void {
    if (!this.life.alive) return;
    this.received.add(call.served!.version);
    for (const record of call.write)
      this.acknowledged.set(record, Math.max(this.acknowledged.get(record) ?? 0, call.served!.version));
  }

  check(): void {
    const profile = this.records.profile!;
    if (!this.life.alive) {
      // Nothing of a later answer reaches an ended session's records.
      const now = Object.fromEntries(RECORDS.map((record) => [record, shownOf(this.records, record)]));
      this.frozen ??= now;
      expect(now, 'an ended session changed').toEqual(this.frozen);
      return;
    }
    const actives = profile.clinics.filter((clinic) => clinic.is_active);
    expect(
      actives.map((clinic) => clinic.id),
      'one active clinic',
    ).toEqual([profile.clinic.id]);
    for (const record of RECORDS) {
      const shown = shownOf(this.records, record);
      // A patient no answer has carried yet is not shown.
      if (shown === '') continue;
      const since = this.acknowledged.get(record) ?? 0;
      const held = [...this.received]
        .filter((version) => version >= since)
        .map((version) => recordOf(this.service.versions[version]!, record));
      expect(held, `${record} shows what the service never answered since its last save`).toContain(shown);
    }
  }
}

type Step =
  | { t: 'choose'; n: number }
  | { t: 'pick' | 'remove' | 'list' | 'leave' | 'me' | 'search' | 'newSession' }
  | { t: 'pref'; n: number; v: number }
  | { t: 'patient'; n: number; v: number }
  | { t: 'serve' | 'deliver' | 'lose' | 'drop' | 'refuse'; n: number };

const index = fc.nat(7);
// The service's steps come more often than the page's, so that calls overlap and answers cross.
const serviceSteps = [
  { weight: 6, arbitrary: fc.record({ t: fc.constant('serve' as const), n: index }) },
  { weight: 5, arbitrary: fc.record({ t: fc.constant('deliver' as const), n: index }) },
  { weight: 3, arbitrary: fc.record({ t: fc.constant('lose' as const), n: index }) },
  { weight: 1, arbitrary: fc.record({ t: fc.constantFrom('drop' as const, 'refuse' as const), n: index }) },
];
const clinicSteps = [
  {
    weight: 3,
    arbitrary: fc.record({ t: fc.constant('choose' as const), n: fc.integer({ min: 1, max: 2 }) }),
  },
  { weight: 3, arbitrary: fc.constantFrom<Step>({ t: 'pick' }, { t: 'remove' }) },
  { weight: 1, arbitrary: fc.constantFrom<Step>({ t: 'list' }, { t: 'leave' }, { t: 'newSession' }) },
];
const otherSteps = [
  { weight: 1, arbitrary: fc.constantFrom<Step>({ t: 'me' }, { t: 'search' }) },
  { weight: 4, arbitrary: fc.record({ t: fc.constant('pref' as const), n: fc.nat(2), v: fc.nat(2) }) },
  { weight: 2, arbitrary: fc.record({ t: fc.constant('patient' as const), n: fc.nat(1), v: fc.nat(2) }) },
];
// The clinics alone, where a lost answer meets the logo commands most often; then everything.
const STEPS: [string, fc.Arbitrary<Step>][] = [
  ['the clinics', fc.oneof(...clinicSteps, ...serviceSteps)],
  ['every record', fc.oneof(...clinicSteps, ...otherSteps, ...serviceSteps)],
];

// Lets every answer's callbacks run: the saves chain a few awaits.
async function flush(): Promise<void> {
  for (let turn = 0; turn < 40; turn += 1) await Promise.resolve();
}

async function play(steps: Step[]): Promise<void> {
  const service = new Service();
  const pages = [new Page(service, 0)];
  const page = () => pages.at(-1)!;
  const pageOf = (call: Call) => pages[call.session]!;
  for (const current of [...steps, ...drain()]) {
    await run(current);
    await flush();
    expect(service.failure, JSON.stringify(current)).toBeNull();
    for (const each of pages) each.check();
  }

  function* drain(): Generator<Step> {
    // Whatever is still out is served and answered at the end.
    for (let turn = 0; turn < 40; turn += 1) yield { t: 'serve', n: 0 };
    for (let turn = 0; turn < 40; turn += 1) yield { t: 'deliver', n: 0 };
  }

  async function run(current: Step): Promise<void> {
    const shown = page();
    switch (current.t) {
      case 'choose':
        shown.screen.choose(shown.screen.clinics[current.n % shown.screen.clinics.length]!);
        return;
      case 'pick':
        void shown.screen.pickLogo();
        return;
      case 'remove':
        void shown.screen.removeLogo();
        return;
      case 'list':
        shown.screen.load();
        return;
      case 'leave':
        shown.screen = shown.openScreen();
        return;
      case 'me':
        shown.reloadProfile();
        return;
      case 'search':
        shown.search();
        return;
      case 'newSession':
        shown.life.end();
        pages.push(new Page(service, pages.length, shown.records));
        return;
      case 'pref':
        shown.choosePreference(KEYS[current.n]!, VALUES[current.v]!);
        return;
      case 'patient':
        shown.savePatient(current.n, NAMES[current.v]!);
        return;
      case 'serve':
        if (service.inbox.length > 0) service.serve(current.n);
        return;
      case 'deliver':
      case 'lose': {
        if (service.outbox.length === 0) return;
        const [call] = service.outbox.splice(current.n % service.outbox.length, 1);
        if (current.t === 'lose') call!.reject(LOST);
        else {
          pageOf(call!).answered(call!);
          call!.resolve(structuredClone(call!.served!.answer));
        }
        return;
      }
      case 'drop':
      case 'refuse': {
        if (service.inbox.length === 0) return;
        const [call] = service.inbox.splice(current.n % service.inbox.length, 1);
        call!.reject(current.t === 'drop' ? LOST : REFUSED);
        return;
      }
    }
  }
}

describe('the session’s records against a model of the service', () => {
  it.each(STEPS)(
    '%s show only what the service held at an answer received, never older than a save acknowledged',
    async (_records, step) => {
      await fc.assert(
        fc.asyncProperty(fc.array(step, { maxLength: 80 }), (steps) => play(steps)),
        { numRuns: RUNS, seed: SEED },
      );
    },
    600_000,
  );
});
