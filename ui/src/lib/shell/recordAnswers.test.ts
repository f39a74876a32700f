// The profile and the account records against a slow service: each write of a screen meets a
// profile read that is answered late, and saves are answered after their screen was left.
import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it } from 'vitest';
import type { ClinicRecord } from '$lib/host/records/profile';
import type { AppFlow } from '$lib/shell/flow/appFlow.svelte';
import { settle } from '../../test/deferred';
import { clinicRecord, sampleProfile } from '../../test/profiles';
import { shellForEachTest, startFlow } from '../../test/shellPerTest';
import { answerSignedIn } from '../../test/signedInShell';
import ShellWhenSignedIn from '../../test/ShellWhenSignedIn.svelte';

const LONG = { timeout: 60_000 };

const shell = shellForEachTest();

const A = clinicRecord({
  id: '00000000-0000-4000-8000-000000000101',
  name: 'Clínica Aurora',
  whatsapp: '41999990001',
  is_active: true,
});
const B = clinicRecord({
  id: '00000000-0000-4000-8000-000000000102',
  name: 'Clínica Boa Vista',
  address: 'Rua B, 2',
  whatsapp: '41999990002',
  is_active: false,
});

type Profile = Omit<ReturnType<typeof sampleProfile>, 'clinic' | 'clinics' | 'reference_preferences'> & {
  clinic: ClinicRecord;
  clinics: ClinicRecord[];
  reference_preferences: Record<string, string>;
};

/**
 * The service's side: the records as it holds them, changed by each write when the test lets
 * its answer go, and the calls the test holds back.
 */
function slowService() {
  const held: Profile = {
    ...sampleProfile(),
    clinic: A,
    clinics: [A, B],
    reference_preferences: { crl: 'robinson1975' },
  };
  const waiting = new Map<string, Array<{ answer(): void; refuse(failure: unknown): void }>>();

  const now = () => structuredClone(held);
  const setClinic = (clinic: ClinicRecord) => {
    held.clinics = held.clinics.map((entry) => (entry.id === clinic.id ? clinic : entry));
    if (held.clinic.id === clinic.id) held.clinic = clinic;
  };
  /** Answers `command` once the test releases it, from the records as they are then. */
  const holding =
    (command: string, answer: (args: Record<string, any>) => unknown) => (args: Record<string, any>) =>
      new Promise((resolve, reject) => {
        const queue = waiting.get(command) ?? [];
        queue.push({ answer: () => resolve(answer(args)), refuse: reject });
        waiting.set(command, queue);
      });

  answerSignedIn(shell, now);
  shell.answer('list_clinics', () => now().clinics);
  shell.answer('get_doctor_signature', () => ({
    strokes: [
      [
        { x: 10, y: 10 },
        { x: 200, y: 40 },
      ],
    ],
  }));
  shell.answer(
    'activate_clinic',
    holding('activate_clinic', ({ id }) => {
      held.clinics = held.clinics.map((clinic) => ({ ...clinic, is_active: clinic.id === id }));
      held.clinic = held.clinics.find((clinic) => clinic.is_active)!;
      return now().clinics;
    }),
  );
  shell.answer(
    'update_clinic_by_id',
    holding('update_clinic_by_id', ({ id, input }) => {
      const clinic = {
        ...held.clinics.find((entry) => entry.id === id)!,
        name: input.name,
        address: input.address,
      };
      setClinic(clinic);
      return structuredClone(clinic);
    }),
  );
  shell.answer(
    'update_profile',
    holding('update_profile', ({ input }) => {
      held.user = { ...held.user, full_name: input.fullName, rqe: input.rqe || null };
      return now();
    }),
  );
  shell.answer(
    'save_doctor_signature',
    holding('save_doctor_signature', ({ input }) => {
      held.user = { ...held.user, full_name: input.full_name };
      return now();
    }),
  );
  shell.answer(
    'update_reference_preferences',
    holding('update_reference_preferences', ({ input }) => {
      held.reference_preferences = { ...input.preferences };
      return { preferences: input.preferences };
    }),
  );

  return {
    /** A change made elsewhere, which the next read sees. */
    change(edit: (profile: Profile) => void) {
      edit(held);
    },
    /** Lets the oldest held call of `command` answer, or fail with `failure`. */
    async release(command: string, failure?: unknown): Promise<void> {
      const next = waiting.get(command)?.shift();
      if (next === undefined) throw new Error(`no ${command} waits`);
      if (failure === undefined) next.answer();
      else next.refuse(failure);
      await settle();
    },
    /** The profile read (`get_me`) sent next is answered, as the records were then, only once released. */
    holdNextProfileRead(): { release(): Promise<void> } {
      let answer!: () => void;
      shell.answer('get_me', () => {
        const then = now();
        shell.answer('get_me', now);
        return new Promise((resolve) => (answer = () => resolve(then)));
      });
      return {
        async release() {
          answer();
          await settle();
        },
      };
    },
  };
}

type Service = ReturnType<typeof slowService>;

async function signedIn(): Promise<AppFlow> {
  const flow = await startFlow();
  await expect.poll(() => flow.phase, LONG).toBe('authenticated');
  flow.acceptConsent();
  render(ShellWhenSignedIn, { flow });
  return flow;
}

const field = (label: string | RegExp) => screen.getByLabelText(label) as HTMLInputElement;
const sent = (command: string) =>
  shell.calls.filter((call) => call.command === command).map((call) => call.args);

async function typeInto(label: string | RegExp, value: string): Promise<void> {
  await fireEvent.input(field(label), { target: { value } });
}

async function onClinics(flow: AppFlow): Promise<void> {
  await flow.navigateTo('clinic');
  await screen.findByLabelText('Nome da clínica', {}, LONG);
  await settle();
}

async function onSettings(flow: AppFlow): Promise<void> {
  await flow.navigateTo('settings');
  await screen.findByLabelText('Nome completo', {}, LONG);
}

async function submit(id: string): Promise<void> {
  await fireEvent.submit(document.getElementById(id)!);
}

/** A write begun from a screen, the command it sends, and what must show once it is in. */
interface Writer {
  name: string;
  command: string;
  begin(flow: AppFlow): Promise<void>;
  /** The screen that shows what was written, opened again if it was left. */
  reopen(flow: AppFlow): Promise<void>;
  /** The session's records hold what was written. */
  written(flow: AppFlow): void;
  /** The screen shows it, and goes on from it. */
  check(flow: AppFlow, service: Service): Promise<void>;
}

const WRITERS: Writer[] = [
  {
    name: 'activating another clinic',
    command: 'activate_clinic',
    async begin(flow) {
      await onClinics(flow);
      await fireEvent.click(screen.getByRole('button', { name: /^Clínica Boa Vista/ }));
    },
    reopen: onClinics,
    written(flow) {
      expect(flow.profile?.clinic.id).toBe(B.id);
    },
    async check() {
      expect(field('Nome da clínica').value).toBe(B.name);
      await submit('clinic-profile-form');
      expect(sent('update_clinic_by_id').at(-1)).toMatchObject({ id: B.id, input: { name: B.name } });
    },
  },
  {
    name: 'saving the active clinic',
    command: 'update_clinic_by_id',
    async begin(flow) {
      await onClinics(flow);
      await typeInto('Nome da clínica', 'Clínica Aurora Centro');
      await submit('clinic-profile-form');
    },
    reopen: onClinics,
    written(flow) {
      expect(flow.profile?.clinic).toMatchObject({ id: A.id, name: 'Clínica Aurora Centro' });
      expect(flow.profile?.clinics.map((clinic) => clinic.name)).toEqual(['Clínica Aurora Centro', B.name]);
    },
    async check() {
      expect(field('Nome da clínica').value).toBe('Clínica Aurora Centro');
    },
  },
  {
    name: 'saving the profile in the settings',
    command: 'update_profile',
    async begin(flow) {
      await onSettings(flow);
      await typeInto('Nome completo', 'Ana Beatriz Souza Lima');
      await submit('physician-profile-form');
    },
    reopen: onSettings,
    written(flow) {
      expect(flow.profile?.user.full_name).toBe('Ana Beatriz Souza Lima');
    },
    async check() {
      expect(field('Nome completo').value).toBe('Ana Beatriz Souza Lima');
      // The next save, of the RQE alone, sends the saved name along.
      await typeInto(/^RQE/, '4455');
      await submit('physician-profile-form');
      expect(sent('update_profile').at(-1)).toMatchObject({
        input: { fullName: 'Ana Beatriz Souza Lima', rqe: '4455' },
      });
    },
  },
  {
    name: 'saving the signature',
    command: 'save_doctor_signature',
    async begin(flow) {
      await onSettings(flow);
      await fireEvent.click(screen.getByRole('button', { name: 'Editar assinatura' }));
      await expect
        .poll(() => screen.queryByRole('button', { name: 'Salvar assinatura' }), LONG)
        .not.toBeNull();
      await expect.poll(() => screen.getByRole('button', { name: 'Salvar assinatura' }), LONG).toBeEnabled();
      await typeInto('Nome completo', 'Ana Souza Prado');
      await fireEvent.click(screen.getByRole('button', { name: 'Salvar assinatura' }));
    },
    reopen: onSettings,
    written(flow) {
      expect(flow.profile?.user.full_name).toBe('Ana Souza Prado');
    },
    async check() {
      expect(field('Nome completo').value).toBe('Ana Souza Prado');
    },
  },
  {
    name: 'choosing a reference in the review',
    command: 'update_reference_preferences',
    async begin(flow) {
      void flow.review.saveReference('crl', 'intergrowth2014').catch(() => undefined);
    },
    async reopen() {},
    written(flow) {
      expect(flow.profile?.reference_preferences).toEqual({ crl: 'intergrowth2014' });
    },
    async check(flow, service) {
      // The next choice builds on the saved set.
      const next = flow.review.saveReference('biometry', 'who2017');
      await service.release('update_reference_preferences');
      await next;
      expect(sent('update_reference_preferences').at(-1)).toEqual({
        input: { preferences: { crl: 'intergrowth2014', biometry: 'who2017' } },
      });
    },
  },
];

/** The two profile reloads of the shell: after an emission, and of the whole workspace. */
const READS: Array<[string, (flow: AppFlow) => Promise<unknown>]> = [
  ['the reload after an emission', (flow) => flow.review.reloadProfile(null)],
  ['the reload of the workspace', (flow) => flow.loadWorkspace()],
];

describe('a profile read answered after a write', () => {
  it.each(
    WRITERS.flatMap((writer) =>
      READS.flatMap(([read, reload]) =>
        (['before', 'while'] as const).map((when) => [writer.name, read, when, writer, reload] as const),
      ),
    ),
  )('%s keeps what it wrote over %s sent %s it was out', async (_writer, _read, when, writer, reload) => {
    const service = slowService();
    const flow = await signedIn();
    // Changed elsewhere since the profile was loaded: a read still brings it.
    service.change((profile) => (profile.account.balance_cents = 4321));
    const profileRead = service.holdNextProfileRead();
    let reloading: Promise<unknown> = Promise.resolve();
    if (when === 'before') reloading = reload(flow);
    await writer.begin(flow);
    await settle();
    if (when === 'while') reloading = reload(flow);
    await settle();

    await service.release(writer.command);
    await profileRead.release();
    await reloading;

    expect(flow.profile?.account.balance_cents).toBe(4321);
    writer.written(flow);
    await writer.check(flow, service);
  });
});

describe('a save answered after its screen was left', () => {
  const SAVES = WRITERS.filter((writer) => writer.command !== 'update_reference_preferences');

  it.each(SAVES.map((writer) => [writer.name, writer] as const))(
    '%s reaches the shell and the screen opened again',
    async (_name, writer) => {
      const service = slowService();
      const flow = await signedIn();
      await writer.begin(flow);
      await settle();
      await flow.navigateTo('home');
      await settle();

      await service.release(writer.command);
      expect(screen.queryByRole('alert')).toBeNull();
      writer.written(flow);
      await writer.reopen(flow);
      await writer.check(flow, service);
    },
  );

  const REFUSAL = { code: 'server_error', message: 'O servidor do Quillora não respondeu.' };
  const notices = () => document.querySelector('[data-save-notices]');

  it.each(SAVES.map((writer) => [writer.name, writer] as const))(
    '%s that fails shows the failure in the shell, until it is closed',
    async (_name, writer) => {
      const service = slowService();
      const flow = await signedIn();
      await writer.begin(flow);
      await settle();
      await flow.navigateTo('home');
      await settle();

      await service.release(writer.command, REFUSAL);
      expect(notices()).toHaveTextContent(REFUSAL.message);
      await fireEvent.click(screen.getByRole('button', { name: 'Fechar aviso' }));
      expect(notices()).toBeNull();
    },
  );

  it('leaves the failure of a save to its screen while the physician is there', async () => {
    const service = slowService();
    const flow = await signedIn();
    await WRITERS[2]!.begin(flow);
    await settle();
    await service.release('update_profile', REFUSAL);
    expect(screen.getByRole('alert')).toHaveTextContent(REFUSAL.message);
    expect(notices()).toBeNull();
  });
});

describe('a form over the records', () => {
  it('shows what a read brought into the fields left alone, and keeps what was typed', async () => {
    const service = slowService();
    const flow = await signedIn();
    await onSettings(flow);
    await typeInto(/^RQE/, '4455');
    service.change((profile) => {
      profile.user = { ...profile.user, full_name: 'Ana Beatriz Souza Reis', specialty: 'Obstetrícia' };
    });
    await flow.review.reloadProfile(null);
    await settle();
    expect(field('Nome completo').value).toBe('Ana Beatriz Souza Reis');
    expect(field(/^RQE/).value).toBe('4455');
  });
});
