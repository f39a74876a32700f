import { cleanup, fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PatientRecord } from '$lib/host/records/patients';
import type { AccountRecords } from '$lib/records';
import { controlledServices } from '../../../test/controlled';
import { NETWORK_ERROR } from '../../../test/profiles';
import { recordsWith } from '../../../test/records';
import { flush, openMenu } from '../../../test/viewFrames';
import PatientsView from './PatientsView.svelte';
import type { PatientServices } from './services';

const STAMP = '2026-03-01T12:00:00Z';

function patient(
  id: string,
  full_name: string,
  birthdate = '1990-05-17',
  cpf: string | null = null,
): PatientRecord {
  return {
    id: `00000000-0000-4000-8000-00000000000${id}`,
    full_name,
    cpf,
    birthdate,
    created_at: STAMP,
    updated_at: STAMP,
  };
}

const MARIA = patient('1', 'Maria Clara Lima', '1990-05-17', '529.982.247-25');
const JOANA = patient('2', 'Joana Prado', '1985-02-30');

let fakes: ReturnType<typeof controlledServices<PatientServices>>['fakes'];
let records: AccountRecords;

function mount(records = recordsWith(null)) {
  const made = controlledServices<PatientServices>(['search', 'create', 'update']);
  fakes = made.fakes;
  return render(PatientsView, { records, services: made.services });
}

const rows = () => screen.queryAllByRole('listitem').map((row) => row.querySelector('p')?.textContent);

const fieldOf = (label: string) => screen.getByLabelText(new RegExp(`^${label}`));

async function type(label: string, value: string): Promise<void> {
  await fireEvent.input(fieldOf(label), { target: { value } });
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the search', () => {
  it('searches at once on mount, then only 300 ms after the last keystroke', async () => {
    mount();
    expect(fakes.search.calls.map((call) => call.args)).toEqual([['']]);
    fakes.search.last().resolve({ patients: [MARIA] });
    await flush();
    expect(rows()).toEqual(['Maria Clara Lima']);
    expect(screen.getByText('Nascimento: 17/05/1990')).toBeInTheDocument();

    const field = screen.getByRole('searchbox', { name: 'Buscar por nome ou CPF' });
    for (const text of ['M', 'Ma', 'Mar', 'Mari']) {
      await fireEvent.input(field, { target: { value: text } });
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(fakes.search.calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(199);
    expect(fakes.search.calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(fakes.search.calls.map((call) => call.args)).toEqual([[''], ['Mari']]);
  });

  it('lets only the newest search change the list, the error and the spinner', async () => {
    mount();
    const first = fakes.search.last();
    const field = screen.getByRole('searchbox');
    await fireEvent.input(field, { target: { value: '529' } });
    await vi.advanceTimersByTimeAsync(300);
    const second = fakes.search.last();

    second.resolve({ patients: [MARIA] });
    await flush();
    first.reject(NETWORK_ERROR);
    await flush();
    expect(rows()).toEqual(['Maria Clara Lima']);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByTestId('patient-results')).toHaveAttribute('aria-busy', 'false');
  });

  it('shows a failure above the list it keeps', async () => {
    mount();
    fakes.search.last().resolve({ patients: [MARIA, JOANA] });
    await flush();
    await fireEvent.input(screen.getByRole('searchbox'), { target: { value: 'x' } });
    await vi.advanceTimersByTimeAsync(300);
    expect(screen.getByText('Buscando pacientes…')).toBeInTheDocument();
    fakes.search.last().reject(NETWORK_ERROR);
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent(NETWORK_ERROR.message);
    expect(rows()).toEqual(['Maria Clara Lima', 'Joana Prado']);
    // A birthdate that names no real day.
    expect(screen.getByText('Nascimento: Sem dado')).toBeInTheDocument();
  });

  it('says so when nothing is found', async () => {
    mount();
    fakes.search.last().resolve({ patients: [] });
    await flush();
    expect(screen.getByText('Nenhuma paciente encontrada. Cadastre para continuar.')).toBeInTheDocument();
  });
});

describe('the patient dialog', () => {
  async function openNew(): Promise<void> {
    mount();
    fakes.search.last().resolve({ patients: [JOANA, MARIA] });
    await flush();
    await fireEvent.click(screen.getByRole('button', { name: 'Nova paciente' }));
    await flush();
  }

  const saveButton = () => screen.getByRole('button', { name: 'Salvar paciente' });

  it('marks name and birth date required, and invalid only once left empty, again for each opening', async () => {
    await openNew();
    const name = screen.getByLabelText('Nome completo');
    const birth = screen.getByLabelText('Data de nascimento');
    for (const input of [name, birth]) {
      expect(input).toHaveAttribute('aria-required', 'true');
      // A native `required` is exposed by WebKitGTK as invalid before anything was typed.
      expect(input).not.toHaveAttribute('required');
      expect(input).not.toHaveAttribute('aria-invalid');
    }
    await fireEvent.blur(name);
    expect(name).toHaveAttribute('aria-invalid', 'true');
    expect(birth).not.toHaveAttribute('aria-invalid');
    await fireEvent.input(name, { target: { value: 'Joana Prado' } });
    expect(name).not.toHaveAttribute('aria-invalid');
    await fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    await flush();
    await fireEvent.click(screen.getByRole('button', { name: 'Nova paciente' }));
    await flush();
    expect(screen.getByLabelText('Nome completo')).not.toHaveAttribute('aria-invalid');
  });

  it.each<[string, string, string | null, boolean]>([
    ['', '', null, true],
    ['123.456.789', '123.456.789', 'Complete os 11 dígitos do CPF.', true],
    ['11111111111', '111.111.111-11', 'CPF inválido.', true],
    ['52998224724', '529.982.247-24', 'CPF inválido.', true],
    ['5299822472', '529.982.247-2', 'Complete os 11 dígitos do CPF.', true],
    ['52998224725', '529.982.247-25', null, false],
  ])('a CPF typed as %j shows %j with the error %j', async (typed, shown, error, blockedWithIt) => {
    await openNew();
    await type('Nome completo', 'Ana Lima');
    await type('Data de nascimento', '1990-01-02');
    await type('CPF', typed);
    expect(fieldOf('CPF')).toHaveValue(shown);
    const problem = document.getElementById('patient-cpf-error');
    expect(problem?.textContent ?? null).toBe(error);
    // An empty CPF is allowed: the name and the date alone make the form sendable.
    expect(saveButton().hasAttribute('disabled')).toBe(blockedWithIt && typed !== '');
  });

  it('describes the CPF by its error, says it as it changes, and makes the field anew once left with it', async () => {
    await openNew();
    await type('CPF', '123');
    const typed = fieldOf('CPF');
    expect(typed).toHaveAccessibleDescription('Complete os 11 dígitos do CPF.');
    expect(screen.getByRole('status')).toHaveTextContent('Complete os 11 dígitos do CPF.');
    // A screen reader says nothing of a focus that comes back to the object its caret was in.
    typed.focus();
    screen.getByRole('button', { name: 'Cancelar' }).focus();
    await flush();
    const back = fieldOf('CPF');
    expect(back).not.toBe(typed);
    expect(back).toHaveValue('123');
    expect(back).toHaveAccessibleDescription('Complete os 11 dígitos do CPF.');
    // A window put behind keeps its field.
    back.focus();
    await fireEvent.blur(back, { relatedTarget: null });
    await flush();
    expect(fieldOf('CPF')).toBe(back);
  });

  it.each([
    ['no name', '   ', '1990-01-02'],
    ['no birth date', 'Ana Lima', ''],
  ])('keeps "Salvar paciente" disabled with %s', async (_case, name, date) => {
    await openNew();
    await type('Nome completo', name);
    await type('Data de nascimento', date);
    expect(saveButton()).toBeDisabled();
  });

  it('creates a patient trimmed, with an empty CPF as null, and puts it first', async () => {
    await openNew();
    expect(screen.getByRole('dialog')).toHaveTextContent('Nova paciente');
    await type('Nome completo', '  Ana Lima  ');
    await type('Data de nascimento', '1990-01-02');
    await fireEvent.click(saveButton());
    expect(fakes.create.last().args).toEqual([
      { fullName: 'Ana Lima', birthdateIso: '1990-01-02', cpf: null },
    ]);
    expect(saveButton()).toBeDisabled();
    // The service answers a patient already listed: it moves to the top, once.
    fakes.create.last().resolve({ ...MARIA, full_name: 'Ana Lima' });
    await flush();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(rows()).toEqual(['Ana Lima', 'Joana Prado']);
  });

  it('edits a patient in its place with the masked CPF, and keeps the dialog open on failure', async () => {
    mount();
    fakes.search.last().resolve({ patients: [JOANA, MARIA] });
    await flush();
    await openMenu(/^Ações de Maria Clara Lima, nascimento 17\/05\/1990$/);
    await fireEvent.click(screen.getByText('Editar dados'));
    await flush();
    const dialog = screen.getByRole('dialog');
    expect(dialog).toHaveTextContent('Editar paciente');
    expect(screen.getByLabelText('Nome completo')).toHaveValue('Maria Clara Lima');
    expect(screen.getByLabelText('Data de nascimento')).toHaveValue('1990-05-17');
    expect(fieldOf('CPF')).toHaveValue('529.982.247-25');

    await fireEvent.click(saveButton());
    fakes.update.last().reject({ code: 'conflict', message: 'Já existe uma paciente com esse CPF.' });
    await flush();
    expect(within(screen.getByRole('dialog')).getByRole('alert')).toHaveTextContent(
      'Não foi possível salvar Já existe uma paciente com esse CPF.',
    );

    await type('Nome completo', 'Maria C. Lima');
    await fireEvent.click(saveButton());
    expect(fakes.update.last().args).toEqual([
      MARIA.id,
      { fullName: 'Maria C. Lima', birthdateIso: '1990-05-17', cpf: '529.982.247-25' },
    ]);
    fakes.update.last().resolve({ ...MARIA, full_name: 'Maria C. Lima' });
    await flush();
    expect(rows()).toEqual(['Joana Prado', 'Maria C. Lima']);
    expect(fakes.create.calls).toHaveLength(0);
  });

  it('forgets the edited patient and the error when closed', async () => {
    await openNew();
    await type('Nome completo', 'Ana Lima');
    await type('Data de nascimento', '1990-01-02');
    await fireEvent.click(saveButton());
    fakes.create.last().reject(NETWORK_ERROR);
    await flush();
    await fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    await flush();
    await fireEvent.click(screen.getByRole('button', { name: 'Nova paciente' }));
    await flush();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByLabelText('Nome completo')).toHaveValue('');
  });

  it.each([
    ['saved', () => fakes.create.calls[0]!.resolve({ ...MARIA, full_name: 'Ana Lima' })],
    ['refused', () => fakes.create.calls[0]!.reject(NETWORK_ERROR)],
  ])('leaves a newer dialog as typed when the cancelled one’s save is %s', async (_answer, answer) => {
    await openNew();
    await type('Nome completo', 'Ana Lima');
    await type('Data de nascimento', '1990-01-02');
    await fireEvent.click(saveButton());
    await fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    await flush();
    await fireEvent.click(screen.getByRole('button', { name: 'Nova paciente' }));
    await flush();
    await type('Nome completo', 'Beatriz Souza');

    answer();
    await flush();
    const dialog = screen.getByRole('dialog');
    expect(fieldOf('Nome completo')).toHaveValue('Beatriz Souza');
    expect(within(dialog).queryByRole('alert')).toBeNull();
  });
});

describe('a search and a save that overlap', () => {
  const inTurn = async (first: () => void, second: () => void) => {
    first();
    await flush();
    second();
    await flush();
  };

  it.each<[string, (save: () => void, search: () => void) => Promise<void>]>([
    ['the save answered first', (save, search) => inTurn(save, search)],
    ['the search answered first', (save, search) => inTurn(search, save)],
  ])('show the saved patient, %s', async (_order, answer) => {
    mount();
    fakes.search.last().resolve({ patients: [JOANA, MARIA] });
    await flush();
    // Typed just before the dialog opened: the search goes out while it is open.
    await fireEvent.input(screen.getByRole('searchbox'), { target: { value: 'a' } });
    await openMenu(/^Ações de Maria Clara Lima/);
    await fireEvent.click(screen.getByText('Editar dados'));
    await vi.advanceTimersByTimeAsync(300);
    const search = fakes.search.last();
    expect(search.args).toEqual(['a']);
    await type('Nome completo', 'Maria C. Lima');
    await fireEvent.click(screen.getByRole('button', { name: 'Salvar paciente' }));
    const save = fakes.update.last();

    await answer(
      () => save.resolve({ ...MARIA, full_name: 'Maria C. Lima', updated_at: '2026-03-02T09:00:00Z' }),
      () => search.resolve({ patients: [MARIA, JOANA] }),
    );
    expect(rows()).toEqual(['Maria C. Lima', 'Joana Prado']);
  });
});

describe('a save still out', () => {
  const saveButton = () => screen.getByRole('button', { name: 'Salvar paciente' });

  async function editMaria(): Promise<void> {
    await openMenu(/^Ações de Maria/);
    await fireEvent.click(screen.getByText('Editar dados'));
    await flush();
  }

  it.each<[string, () => Promise<unknown>]>([
    ['the dialog was cancelled', () => fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }))],
    [
      'the screen was left',
      async () => {
        cleanup();
        mount(records);
        fakes.search.last().resolve({ patients: [JOANA, MARIA] });
      },
    ],
  ])(
    'opens her form from what it sends and holds a second save until it ends, when %s',
    async (_case, away) => {
      records = recordsWith(null);
      mount(records);
      fakes.search.last().resolve({ patients: [JOANA, MARIA] });
      await flush();
      await editMaria();
      await type('Nome completo', 'Maria C. Lima');
      await fireEvent.click(saveButton());
      const first = fakes.update.last();
      await away();
      await flush();

      await editMaria();
      expect(fieldOf('Nome completo')).toHaveValue('Maria C. Lima');
      await type('Data de nascimento', '1990-05-18');
      expect(saveButton()).toBeDisabled();
      await fireEvent.submit(saveButton().closest('form')!);
      expect(fakes.update.calls.filter((call) => call !== first)).toHaveLength(0);

      first.resolve({ ...MARIA, full_name: 'Maria C. Lima' });
      await flush();
      expect(fieldOf('Data de nascimento')).toHaveValue('1990-05-18');
      await fireEvent.click(saveButton());
      expect([first, fakes.update.last()].map((call) => call.args[1])).toEqual([
        { fullName: 'Maria C. Lima', birthdateIso: '1990-05-17', cpf: '529.982.247-25' },
        { fullName: 'Maria C. Lima', birthdateIso: '1990-05-18', cpf: '529.982.247-25' },
      ]);
    },
  );
});

describe('a patient saved while a search is out', () => {
  const ANA = patient('3', 'Ana Lima', '1990-01-02');

  async function create(name: string): Promise<void> {
    await fireEvent.click(screen.getByRole('button', { name: 'Nova paciente' }));
    await flush();
    await type('Nome completo', name);
    await type('Data de nascimento', '1990-01-02');
    await fireEvent.click(screen.getByRole('button', { name: 'Salvar paciente' }));
  }

  it.each<[string, (created: () => void, found: () => void) => Promise<void>]>([
    [
      'answered before the search',
      async (created, found) => {
        created();
        await flush();
        found();
      },
    ],
    [
      'answered after the search',
      async (created, found) => {
        found();
        await flush();
        created();
      },
    ],
  ])('stays in the list the search answers, %s', async (_order, answer) => {
    mount();
    const opening = fakes.search.last();
    await create('Ana Lima');
    await answer(
      () => fakes.create.last().resolve(ANA),
      () => opening.resolve({ patients: [] }),
    );
    await flush();
    expect(rows()).toEqual(['Ana Lima']);
    expect(screen.queryByText(/Nenhuma paciente encontrada/)).toBeNull();
  });

  it('stays listed on the screen opened again while her creation was out', async () => {
    const records = recordsWith(null);
    mount(records);
    fakes.search.last().resolve({ patients: [JOANA] });
    await flush();
    await create('Ana Lima');
    const creation = fakes.create.last();
    cleanup();

    mount(records);
    fakes.search.last().resolve({ patients: [JOANA] });
    await flush();
    creation.resolve(ANA);
    await flush();
    expect(rows()).toEqual(['Ana Lima', 'Joana Prado']);
  });

  it('leaves a later search to find her or not', async () => {
    mount();
    await create('Ana Lima');
    fakes.create.last().resolve(ANA);
    await flush();
    fakes.search.last().resolve({ patients: [] });
    await flush();
    await fireEvent.input(screen.getByRole('searchbox'), { target: { value: 'Joana' } });
    await vi.advanceTimersByTimeAsync(300);
    fakes.search.last().resolve({ patients: [JOANA] });
    await flush();
    expect(rows()).toEqual(['Joana Prado']);
  });
});
