import { cleanup, fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PreparedLogoView } from '$lib/host/records/files';
import { MeProfile, type ClinicRecord } from '$lib/host/records/profile';
import { Lifetime } from '$lib/lifetime';
import type { AccountRecords } from '$lib/records';
import { controlledServices } from '../../../test/controlled';
import { clinicRecord, NETWORK_ERROR, sampleProfile } from '../../../test/profiles';
import { recordsWith } from '../../../test/records';
import { flush, openMenu } from '../../../test/viewFrames';
import ClinicView from './ClinicView.svelte';
import type { ClinicServices } from './services';

function clinic(n: number, extra: Partial<ClinicRecord> = {}): ClinicRecord {
  return clinicRecord({
    id: `00000000-0000-4000-8000-00000000010${n}`,
    label: `Clínica ${n}`,
    is_active: false,
    name: `Clínica ${['Aurora', 'Boa Vista', 'Cedro'][n - 1]}`,
    address: `Rua ${n}`,
    phone: '',
    whatsapp: `4199999000${n}`,
    ...extra,
  });
}

const A = clinic(1, { is_active: true });
const B = clinic(2);
const C = clinic(3, { has_logo: true });

const LOGO: PreparedLogoView = {
  id: '00000000-0000-4000-8000-000000000900',
  fileName: 'logo.png',
  outputBytes: 10,
  width: 10,
  height: 10,
  previewDataUrl: 'data:image/png;base64,UElDSw==',
};

let fakes: ReturnType<typeof controlledServices<ClinicServices>>['fakes'];
let records: AccountRecords;

function mount(active: ClinicRecord = A, clinics: ClinicRecord[] = [], earlier?: AccountRecords) {
  const made = controlledServices<ClinicServices>([
    'list',
    'create',
    'activate',
    'archive',
    'update',
    'pickLogo',
    'uploadLogo',
    'logo',
    'deleteLogo',
  ]);
  fakes = made.fakes;
  records = recordsWith(
    { ...MeProfile.parse(sampleProfile()), clinic: active, clinics },
    new Lifetime(),
    earlier,
  );
  return render(ClinicView, {
    get profile() {
      return shown();
    },
    records,
    services: made.services,
  });
}

/** The profile as the session's records hold it. */
const shown = () => records.profile!;

async function adopt(list: ClinicRecord[]): Promise<void> {
  fakes.list.last().resolve(list);
  await flush();
}

const row = (name: string) => screen.getByRole('button', { name: new RegExp(`^${name}`) });
const rowLogo = (name: string) => row(name).querySelector('img')?.getAttribute('src') ?? null;
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the clinic list', () => {
  it('adopts the listed active clinic, fetches every logo at once and tells the shell', async () => {
    mount(A, [A]);
    const activeNow = { ...B, is_active: true, phone: '4133334444', report_retention_years: 30 };
    const other = { ...C, is_active: false };
    await adopt([{ ...A, is_active: false }, activeNow, other]);
    expect(shown().clinic).toEqual(activeNow);
    expect(shown().clinics).toHaveLength(3);
    expect(field('Nome da clínica').value).toBe('Clínica Boa Vista');
    // Shown at first: the optional fields the clinic has a value for.
    expect(field('Telefone').value).toBe('4133334444');
    expect((screen.getByLabelText('Guarda dos laudos') as HTMLSelectElement).value).toBe('30');
    expect(screen.queryByLabelText('CNPJ')).toBeNull();
    expect(fakes.logo.calls.map((call) => call.args)).toEqual([[C.id]]);

    fakes.logo.last().resolve('data:image/png;base64,Q0NDQw==');
    await flush();
    expect(rowLogo('Clínica Cedro')).toBe('data:image/png;base64,Q0NDQw==');
  });

  it('keeps the profile’s list when listing fails, and filters by name or WhatsApp', async () => {
    mount(A, [A, B, C]);
    fakes.list.last().reject(NETWORK_ERROR);
    await flush();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(fakes.logo.calls).toHaveLength(0);
    const search = screen.getByLabelText('Pesquisar clínicas');
    for (const [text, names] of [
      ['  BOA ', ['Clínica Boa Vista']],
      ['clinica', ['Clínica Aurora', 'Clínica Boa Vista', 'Clínica Cedro']],
      ['0003', ['Clínica Cedro']],
      ['nada', []],
    ] as const) {
      await fireEvent.input(search, { target: { value: text } });
      const shown = within(screen.getByRole('list', { name: 'Clínicas' }))
        .queryAllByRole('listitem')
        .map((item) => item.querySelector('.font-medium')?.textContent);
      expect(shown, text).toEqual(names);
    }
  });

  it('activates a chosen row, ignores the active one, and shows a failure', async () => {
    mount(A, [A, B]);
    await adopt([A, B]);
    await fireEvent.click(row('Clínica Aurora'));
    expect(fakes.activate.calls).toHaveLength(0);

    await fireEvent.click(row('Clínica Boa Vista'));
    expect(fakes.activate.last().args).toEqual([B.id]);
    expect(row('Clínica Aurora')).toBeDisabled();
    fakes.activate.last().resolve([
      { ...A, is_active: false },
      { ...B, is_active: true },
    ]);
    await flush();
    expect(shown().clinic.id).toBe(B.id);
    expect(field('Nome da clínica').value).toBe('Clínica Boa Vista');

    await fireEvent.click(row('Clínica Aurora'));
    fakes.activate.last().reject({ code: 'clinic_not_found', message: 'Clínica não encontrada.' });
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent('Clínica não encontrada.');
    expect(row('Clínica Aurora')).toBeEnabled();
  });

  it('adds a clinic and activates it', async () => {
    mount(A, [A]);
    await adopt([A]);
    const added = clinic(2, { name: 'Nova clínica', whatsapp: null });
    await fireEvent.click(screen.getByRole('button', { name: 'Adicionar clínica' }));
    fakes.create.last().resolve(added);
    await flush();
    expect(fakes.activate.last().args).toEqual([added.id]);
    fakes.activate.last().resolve([
      { ...A, is_active: false },
      { ...added, is_active: true },
    ]);
    await flush();
    expect(field('Nome da clínica').value).toBe('Nova clínica');
    expect(row('Nova clínica')).toHaveTextContent('WhatsApp não informado');
  });

  it('offers "Arquivar" only with more than one clinic; archiving the active one edits the new active', async () => {
    const single = mount(A, [A]);
    await adopt([A]);
    expect(screen.queryByRole('button', { name: /^Ações de/ })).toBeNull();
    single.unmount();

    mount(A, [A, B]);
    await adopt([A, B]);
    await openMenu('Ações de Clínica Aurora');
    await fireEvent.click(screen.getByText('Arquivar'));
    expect(fakes.archive.last().args).toEqual([A.id]);
    fakes.archive.last().resolve([{ ...B, is_active: true }]);
    await flush();
    expect(field('Nome da clínica').value).toBe('Clínica Boa Vista');
    expect(shown().clinics).toEqual([{ ...B, is_active: true }]);
  });
});

describe('the clinic form', () => {
  it('shows no optional field for a plain clinic and offers all five under "Adicionar"', async () => {
    mount(A, [A]);
    await adopt([A]);
    for (const label of ['Telefone', 'CNPJ', 'E-mail', 'Site', 'Guarda dos laudos'])
      expect(screen.queryByLabelText(label)).toBeNull();
    await openMenu('Adicionar');
    const offered = screen.getAllByRole('menuitem', { hidden: true }).map((item) => item.textContent?.trim());
    expect(offered).toEqual(['Telefone', 'CNPJ', 'E-mail', 'Site', 'Guarda dos laudos']);
    await fireEvent.click(screen.getByText('CNPJ'));
    await flush();
    expect(screen.getByLabelText('CNPJ')).toBeInTheDocument();
  });

  it.each([
    ['a blank name', { name: '   ' }],
    ['a blank WhatsApp', { whatsapp: ' ' }],
  ])('keeps "Salvar" disabled with %s', async (_case, typed) => {
    mount(A, [A]);
    await adopt([A]);
    for (const [key, value] of Object.entries(typed))
      await fireEvent.input(field(key === 'name' ? 'Nome da clínica' : 'WhatsApp'), { target: { value } });
    expect(screen.getByRole('button', { name: 'Salvar' })).toBeDisabled();
  });

  it('marks the name and the WhatsApp required, and invalid only once left empty', async () => {
    const bare = { ...A, whatsapp: null };
    mount(bare, [bare]);
    await adopt([bare]);
    const whatsapp = field('WhatsApp');
    expect(whatsapp).toHaveAttribute('aria-required', 'true');
    expect(field('Nome da clínica')).toHaveAttribute('aria-required', 'true');
    expect(field('Endereço')).not.toHaveAttribute('aria-required');
    // A native `required` is exposed by WebKitGTK as invalid before anything was typed.
    expect(whatsapp).not.toHaveAttribute('required');
    expect(whatsapp).not.toHaveAttribute('aria-invalid');
    await fireEvent.blur(whatsapp);
    expect(whatsapp).toHaveAttribute('aria-invalid', 'true');
    await fireEvent.input(whatsapp, { target: { value: '41999990001' } });
    expect(whatsapp).not.toHaveAttribute('aria-invalid');
  });

  it('saves the active clinic by its id with every field as typed and replaces its entry', async () => {
    const withEmail = { ...A, email: 'contato@aurora.med.br' };
    mount(withEmail, [withEmail, B]);
    await adopt([withEmail, B]);
    await fireEvent.input(field('Endereço'), { target: { value: '' } });
    await fireEvent.submit(document.getElementById('clinic-profile-form')!);
    expect(fakes.update.last().args).toEqual([
      A.id,
      {
        label: 'Clínica 1',
        name: 'Clínica Aurora',
        address: '',
        phone: '',
        whatsapp: '41999990001',
        email: 'contato@aurora.med.br',
        website: '',
        cnpj: '',
        reportRetentionYears: 20,
      },
    ]);
    const saved = { ...withEmail, address: '' };
    fakes.update.last().resolve(saved);
    await flush();
    expect(shown().clinic).toEqual(saved);
    expect(shown().clinics).toEqual([saved, B]);
  });
});

describe('the logo', () => {
  it('changes nothing when the dialog is cancelled', async () => {
    mount(A, [A]);
    await adopt([A]);
    await fireEvent.click(screen.getByRole('button', { name: 'Adicionar logo' }));
    fakes.pickLogo.last().resolve(null);
    await flush();
    expect(fakes.uploadLogo.calls).toHaveLength(0);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByRole('img', { name: /logo/i })).toBeNull();
  });

  it('shows the picked logo at once, caches it for its clinic and keeps it shown when the upload fails', async () => {
    mount(A, [A, B]);
    await adopt([A, B]);
    await fireEvent.click(screen.getByRole('button', { name: 'Adicionar logo' }));
    fakes.pickLogo.last().resolve(LOGO);
    await flush();
    expect(screen.getByRole('img', { name: 'Prévia da logo' })).toHaveAttribute('src', LOGO.previewDataUrl);
    expect(screen.getByRole('status', { name: 'Enviando logo' })).toBeInTheDocument();
    expect(fakes.uploadLogo.last().args).toEqual([LOGO.id]);
    fakes.uploadLogo
      .last()
      .reject({ code: 'file_too_large', message: 'A logomarca excede 2 MB.', status: 413 });
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent('A logomarca excede 2 MB.');
    expect(screen.getByRole('img', { name: 'Prévia da logo' })).toBeInTheDocument();

    await fireEvent.click(screen.getByRole('button', { name: 'Adicionar logo' }));
    fakes.pickLogo.last().resolve(LOGO);
    await flush();
    fakes.uploadLogo.last().resolve({ ...A, has_logo: true });
    await flush();
    expect(screen.getByRole('img', { name: 'Logo da clínica' })).toHaveAttribute('src', LOGO.previewDataUrl);
    expect(rowLogo('Clínica Aurora')).toBe(LOGO.previewDataUrl);
    expect(rowLogo('Clínica Boa Vista')).toBeNull();
    expect(screen.getByRole('button', { name: 'Trocar logo' })).toBeEnabled();
    expect(shown().clinic.has_logo).toBe(true);
  });

  it('removes the logo from the cache of the clinic it was removed from', async () => {
    const withLogo = { ...A, has_logo: true };
    mount(withLogo, [withLogo]);
    await adopt([withLogo]);
    fakes.logo.last().resolve('data:image/png;base64,T0xE');
    await flush();
    expect(screen.getByRole('img', { name: 'Logo da clínica' })).toBeInTheDocument();
    await fireEvent.click(screen.getByRole('button', { name: 'Remover' }));
    fakes.deleteLogo.last().resolve({ ...A, has_logo: false });
    await flush();
    expect(screen.queryByRole('img', { name: 'Logo da clínica' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Adicionar logo' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Remover' })).toBeNull();
  });

  it('drops a logo fetch overtaken by a removal', async () => {
    const withLogo = { ...A, has_logo: true };
    mount(withLogo, [withLogo]);
    await adopt([withLogo]);
    const late = fakes.logo.last();
    await fireEvent.click(screen.getByRole('button', { name: 'Remover' }));
    fakes.deleteLogo.last().resolve({ ...A, has_logo: false });
    await flush();
    late.resolve('data:image/png;base64,T0xE');
    await flush();
    expect(screen.queryByRole('img', { name: 'Logo da clínica' })).toBeNull();
    expect(rowLogo('Clínica Aurora')).toBeNull();
  });

  it('keeps the active clinic from changing while a logo is on its way', async () => {
    mount(A, [A, B]);
    await adopt([A, B]);
    await fireEvent.click(screen.getByRole('button', { name: 'Adicionar logo' }));
    fakes.pickLogo.last().resolve(LOGO);
    await flush();
    // The upload runs: nothing may make another clinic the active one under it.
    expect(row('Clínica Boa Vista')).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Adicionar clínica' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Ações de Clínica Boa Vista' })).toBeDisabled();
    await fireEvent.click(row('Clínica Boa Vista'));
    await openMenu('Ações de Clínica Aurora');
    expect(fakes.activate.calls).toHaveLength(0);
    expect(fakes.archive.calls).toHaveLength(0);

    fakes.uploadLogo.last().resolve({ ...A, has_logo: true });
    await flush();
    expect(shown().clinic.id).toBe(A.id);
    expect(row('Clínica Boa Vista')).toBeEnabled();
  });
});

describe('answers that arrive late', () => {
  const form = () => document.getElementById('clinic-profile-form')!;

  it.each([
    ['an activation', () => fireEvent.click(row('Clínica Boa Vista'))],
    ['an addition', () => fireEvent.click(screen.getByRole('button', { name: 'Adicionar clínica' }))],
  ])('sends no save, by the button or by Enter, while %s runs', async (_action, start) => {
    mount(A, [A, B]);
    await adopt([A, B]);
    await start();
    await flush();
    expect(screen.getByRole('button', { name: 'Salvar' })).toBeDisabled();
    await fireEvent.submit(form());
    expect(fakes.update.calls).toHaveLength(0);
  });

  it('starts no activation while a save runs, so the save cannot put the old clinic back', async () => {
    mount(A, [A, B]);
    await adopt([A, B]);
    await fireEvent.submit(form());
    await fireEvent.click(row('Clínica Boa Vista'));
    expect(fakes.activate.calls).toHaveLength(0);
    fakes.update.last().resolve(A);
    await flush();
    expect(shown().clinic.id).toBe(A.id);
  });

  it('drops the list asked for on mount once an action has changed the clinics', async () => {
    mount(A, [A, B]);
    const onMount = fakes.list.last();
    await fireEvent.click(row('Clínica Boa Vista'));
    fakes.activate.last().resolve([
      { ...A, is_active: false },
      { ...B, is_active: true },
    ]);
    await flush();
    expect(field('Nome da clínica').value).toBe(B.name);
    const published = shown();

    onMount.resolve([A, B]);
    await flush();
    expect(shown()).toBe(published);
    expect(field('Nome da clínica').value).toBe(B.name);
  });

  it('keeps what was typed when the list asked for on mount arrives after it', async () => {
    mount(A, [A]);
    await fireEvent.input(field('Nome da clínica'), { target: { value: 'Clínica Aurora Centro' } });
    await adopt([A, B]);
    expect(field('Nome da clínica').value).toBe('Clínica Aurora Centro');
    expect(shown().clinics).toEqual([A, B]);
  });
});

describe('what was typed into the form', () => {
  const archiving = (name: string) => async () => {
    await openMenu(`Ações de ${name}`);
    await fireEvent.click(screen.getByText('Arquivar'));
  };

  it.each<[string, () => Promise<unknown>, ClinicRecord[], { name: string; address: string }]>([
    [
      'is kept when another clinic is archived',
      archiving('Clínica Boa Vista'),
      [A],
      { name: 'Clínica Aurora Centro', address: 'Rua Nova, 5' },
    ],
    [
      'goes with its clinic when that one is archived',
      archiving('Clínica Aurora'),
      [{ ...B, is_active: true }],
      { name: B.name, address: B.address },
    ],
    [
      'goes with its clinic when another is activated',
      () => fireEvent.click(row('Clínica Boa Vista')),
      [
        { ...A, is_active: false },
        { ...B, is_active: true },
      ],
      { name: B.name, address: B.address },
    ],
  ])('%s', async (_case, act, list, shownAfter) => {
    mount(A, [A, B]);
    await adopt([A, B]);
    await fireEvent.input(field('Nome da clínica'), { target: { value: 'Clínica Aurora Centro' } });
    await act();
    await flush();
    // The inputs stay editable while the call is out.
    await fireEvent.input(field('Endereço'), { target: { value: 'Rua Nova, 5' } });
    (fakes.archive.calls.at(-1) ?? fakes.activate.last()).resolve(list);
    await flush();
    expect({ name: field('Nome da clínica').value, address: field('Endereço').value }).toEqual(shownAfter);
  });

  it('is not shown again when its clinic, left for another, is activated again', async () => {
    mount(A, [A, B]);
    await adopt([A, B]);
    await fireEvent.input(field('Nome da clínica'), { target: { value: 'Clínica Aurora Centro' } });
    for (const active of [B, A]) {
      await fireEvent.click(row(active.name));
      fakes.activate
        .last()
        .resolve([A, B].map((clinic) => ({ ...clinic, is_active: clinic.id === active.id })));
      await flush();
    }
    expect(field('Nome da clínica').value).toBe(A.name);
    await fireEvent.submit(document.getElementById('clinic-profile-form')!);
    expect(fakes.update.last().args).toMatchObject([A.id, { name: A.name }]);
  });
});

describe('a change whose answer was lost', () => {
  const activeOnly = (active: ClinicRecord) =>
    [A, B].map((clinic) => ({ ...clinic, is_active: clinic.id === active.id }));
  const actives = () =>
    shown()
      .clinics.filter((clinic) => clinic.is_active)
      .map((clinic) => clinic.id);

  it('reads the list again, and takes the read that arrived during the change', async () => {
    mount(A, [A, B]);
    const opening = fakes.list.last();
    await fireEvent.click(row('Clínica Boa Vista'));
    // Served after the activation had acted; answered while its answer was still on the way.
    opening.resolve(activeOnly(B));
    await flush();
    fakes.activate.last().reject(NETWORK_ERROR);
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent(NETWORK_ERROR.message);
    expect(fakes.list.calls).toHaveLength(2);
    await adopt(activeOnly(B));
    expect(shown().clinic.id).toBe(B.id);
    expect(field('Nome da clínica').value).toBe(B.name);
  });

  it.each<[string, () => Promise<unknown>, 'pickLogo' | 'deleteLogo']>([
    ['picks no logo', () => fireEvent.click(screen.getByRole('button', { name: 'Trocar logo' })), 'pickLogo'],
    ['removes no logo', () => fireEvent.click(screen.getByRole('button', { name: 'Remover' })), 'deleteLogo'],
  ])('%s before a read has told which clinic is active', async (_case, act, command) => {
    const withLogo = { ...A, has_logo: true };
    mount(withLogo, [withLogo, B]);
    await adopt([withLogo, B]);
    await fireEvent.click(row('Clínica Boa Vista'));
    fakes.activate.last().reject(NETWORK_ERROR);
    await flush();
    // The read again fails too: the screen still shows Aurora as active.
    fakes.list.last().reject(NETWORK_ERROR);
    await flush();
    expect(shown().clinic.id).toBe(A.id);

    await act();
    await flush();
    expect(fakes[command].calls).toHaveLength(0);
    // The service did activate Boa Vista: the logo command would have acted on it.
    await adopt(activeOnly(B));
    expect(fakes[command].calls).toHaveLength(0);
    expect(shown().clinic.id).toBe(B.id);
    expect(actives()).toEqual([B.id]);
  });

  it('acts on the shown clinic once the read confirms it is the active one', async () => {
    mount(A, [A, B]);
    await adopt([A, B]);
    await fireEvent.click(row('Clínica Boa Vista'));
    fakes.activate.last().reject({ code: 'internal_error', message: 'Erro interno.', status: 502 });
    await flush();
    await adopt(activeOnly(A));
    await fireEvent.click(screen.getByRole('button', { name: 'Adicionar logo' }));
    fakes.pickLogo.last().resolve(LOGO);
    await flush();
    expect(fakes.uploadLogo.last().args).toEqual([LOGO.id]);
  });

  it('reads nothing again after a plain refusal', async () => {
    mount(A, [A, B]);
    await adopt([A, B]);
    await fireEvent.click(row('Clínica Boa Vista'));
    fakes.activate
      .last()
      .reject({ code: 'clinic_not_found', message: 'Clínica não encontrada.', status: 404 });
    await flush();
    expect(fakes.list.calls).toHaveLength(1);
    await fireEvent.click(screen.getByRole('button', { name: 'Adicionar logo' }));
    expect(fakes.pickLogo.calls).toHaveLength(1);
  });

  it('keeps one clinic active when a logo answer names another as the active one', async () => {
    mount(A, [A, B]);
    await adopt([A, B]);
    await fireEvent.click(screen.getByRole('button', { name: 'Adicionar logo' }));
    fakes.pickLogo.last().resolve(LOGO);
    await flush();
    fakes.uploadLogo.last().resolve({ ...B, is_active: true, has_logo: true });
    await flush();
    expect(shown().clinic.id).toBe(B.id);
    expect(actives()).toEqual([B.id]);
    expect(rowLogo('Clínica Boa Vista')).toBe(LOGO.previewDataUrl);
    expect(rowLogo('Clínica Aurora')).toBeNull();
  });

  it('holds a new session’s logo until a change the last one left out has ended and a read told the active clinic', async () => {
    mount(A, [A, B]);
    await adopt([A, B]);
    await fireEvent.click(row('Clínica Boa Vista'));
    const activation = fakes.activate.last();
    const earlier = records;
    cleanup();

    // Signed in again while the activation is still on its way.
    mount(A, [A, B], earlier);
    await adopt([A, B]);
    expect(screen.getByRole('button', { name: 'Adicionar logo' })).toBeDisabled();
    activation.resolve(activeOnly(B));
    await flush();
    await fireEvent.click(screen.getByRole('button', { name: 'Adicionar logo' }));
    await flush();
    expect(fakes.pickLogo.calls).toHaveLength(0);
    await adopt(activeOnly(B));
    expect(fakes.pickLogo.calls).toHaveLength(0);
    expect(shown().clinic.id).toBe(B.id);
  });
});
