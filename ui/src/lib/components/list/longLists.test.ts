// The history and the patients list at the size years of work leave them: only the rows near
// the view are in the page, each says its place, and the keys reach every row.
import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../../test/deferred';
import { installFakeShell, type FakeShell } from '../../../test/fakeShell';
import { fakeRenderer } from '../../../test/fakePdfRenderer';
import { historyEntry } from '../../../test/issuedReports';
import { fixtureSchema } from '../../../test/schemaFixture';
import { loadPdfRenderer } from '$lib/pdf/pdfjs';
import type { PatientRecord } from '$lib/host/records/patients';
import HistoryView from '$lib/screens/history/HistoryView.svelte';
import PatientsView from '$lib/screens/patients/PatientsView.svelte';
import { recordsWith } from '../../../test/records';
import { flush } from '../../../test/viewFrames';

vi.mock('$lib/pdf/pdfjs', () => ({ loadPdfRenderer: vi.fn() }));

const COUNT = 10_000;

function uuid(index: number): string {
  return `00000000-0000-4000-8000-${index.toString().padStart(12, '0')}`;
}

let shell: FakeShell;

beforeEach(() => {
  shell = installFakeShell();
  vi.mocked(loadPdfRenderer).mockResolvedValue(fakeRenderer());
});

afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

async function history(): Promise<HTMLElement> {
  const reports = Array.from({ length: COUNT }, (_, index) =>
    historyEntry({ id: uuid(index), ga_display: `${index}s` }),
  );
  render(HistoryView, {
    schema: fixtureSchema(),
    services: { reports: async () => ({ reports }), open: vi.fn() },
    onrectify: vi.fn(),
  });
  await settle();
  return within(screen.getByRole('region', { name: 'Laudos emitidos' })).getByRole('list');
}

function focusedRow(): HTMLElement {
  const row = document.activeElement?.closest('li');
  if (!(row instanceof HTMLElement)) throw new Error('the focus is on no row');
  return row;
}

describe('a history of 10,000 reports', () => {
  it('mounts the rows near the view only, in a box as tall as every row, each with its place', async () => {
    const list = await history();
    const rows = within(list).getAllByRole('listitem');
    expect(rows.length).toBeGreaterThan(4);
    expect(rows.length).toBeLessThan(60);
    expect(list.style.height).toBe(`${COUNT * 72 + (COUNT - 1) * 8}px`);
    rows.forEach((row, index) => {
      expect(row).toHaveAttribute('aria-setsize', String(COUNT));
      expect(row).toHaveAttribute('aria-posinset', String(index + 1));
    });
    // One stop of the Tab key: the first row's buttons; every other row's are left out.
    const tabbable = within(list)
      .getAllByRole('button')
      .filter((button) => button.tabIndex === 0);
    expect(tabbable.map((button) => button.closest('li'))).toEqual([rows[0], rows[0]]);
  });

  it('moves the focus through every row by the keys, the row holding it mounted wherever it is', async () => {
    const list = await history();
    const first = within(list).getAllByRole('button', { name: /^Tireoide/ })[0]!;
    first.focus();

    const press = async (key: string) => {
      await fireEvent.keyDown(document.activeElement!, { key });
      await settle();
    };
    await press('End');
    expect(focusedRow()).toHaveAttribute('aria-posinset', String(COUNT));
    expect(document.activeElement).toHaveTextContent(`${COUNT - 1}s`);
    expect(document.activeElement).toHaveAttribute('tabindex', '0');
    expect(first).toHaveAttribute('tabindex', '-1');

    await press('ArrowUp');
    expect(focusedRow()).toHaveAttribute('aria-posinset', String(COUNT - 1));
    // "Retificar laudo" keeps its column as the focus moves.
    within(focusedRow()).getByRole('button', { name: 'Retificar laudo' }).focus();
    await press('ArrowUp');
    expect(focusedRow()).toHaveAttribute('aria-posinset', String(COUNT - 2));
    expect(document.activeElement).toHaveAccessibleName('Retificar laudo');

    await press('Home');
    expect(focusedRow()).toHaveAttribute('aria-posinset', '1');
    await press('ArrowDown');
    await press('PageDown');
    expect(Number(focusedRow().getAttribute('aria-posinset'))).toBeGreaterThan(2);
    // The rows far from the view are gone again.
    expect(within(list).queryByText(`${COUNT - 1}s`, { exact: false })).toBeNull();
  });
});

describe('10,000 patients found', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function patient(index: number): PatientRecord {
    const stamp = '2026-03-01T12:00:00Z';
    return {
      id: uuid(index),
      full_name: `Paciente ${index}`,
      cpf: null,
      birthdate: '1990-05-17',
      created_at: stamp,
      updated_at: stamp,
    };
  }

  it('opens one actions menu, for the row that asks, and gives the focus back to its button', async () => {
    const patients = Array.from({ length: COUNT }, (_, index) => patient(index));
    render(PatientsView, {
      records: recordsWith(null),
      services: { search: async () => ({ patients }), create: vi.fn(), update: vi.fn() },
    });
    await flush();
    const results = screen.getByTestId('patient-results');
    expect(within(results).getAllByRole('listitem').length).toBeLessThan(60);
    expect(within(results).getByText('10.000 pacientes encontradas.')).toBeInTheDocument();
    expect(screen.queryByRole('menu', { hidden: true })).toBeNull();

    const second = screen.getByRole('button', { name: 'Ações de Paciente 1, nascimento 17/05/1990' });
    second.focus();
    await fireEvent.keyDown(second, { key: 'End' });
    await flush();
    const last = screen.getByRole('button', {
      name: `Ações de Paciente ${COUNT - 1}, nascimento 17/05/1990`,
    });
    expect(document.activeElement).toBe(last);
    await fireEvent.keyDown(last, { key: 'Enter' });
    await flush();
    // jsdom lays nothing out: the menu stays hidden from the accessibility tree, unplaced.
    expect(screen.getAllByRole('menu', { hidden: true })).toHaveLength(1);
    expect(last).toHaveAttribute('aria-expanded', 'true');
    await fireEvent.keyDown(screen.getByRole('menu', { hidden: true }), { key: 'Escape' });
    await flush();
    expect(screen.queryByRole('menu', { hidden: true })).toBeNull();
    expect(document.activeElement).toBe(last);

    await fireEvent.keyDown(last, { key: 'Enter' });
    await flush();
    await fireEvent.click(screen.getByText('Editar dados'));
    await flush();
    expect(screen.getByLabelText(/^Nome completo/)).toHaveValue(`Paciente ${COUNT - 1}`);
  });
});
