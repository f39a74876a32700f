import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, settle } from '../../../test/deferred';
import { installFakeShell, type FakeShell } from '../../../test/fakeShell';
import type { IssuedReport, ReportHistoryEntry } from '$lib/host/records/reports';
import { fakeRenderer } from '../../../test/fakePdfRenderer';
import { loadPdfRenderer } from '$lib/pdf/pdfjs';
import { fixtureSchema } from '../../../test/schemaFixture';
import { copyOf, historyEntry as entry } from '../../../test/issuedReports';
import { rectificationKindLabel } from '$lib/format/historyEntries';
import HistoryView, { type HistoryServices } from './HistoryView.svelte';

vi.mock('$lib/pdf/pdfjs', () => ({ loadPdfRenderer: vi.fn() }));

const schema = fixtureSchema();

const A = '7c9e6679-7425-40de-944b-e07fc1f90ae7';
const B = '1b4e28ba-2fa1-41d2-883f-0016d3cca427';
const C = '6fa459ea-ee8a-4ca4-894e-db77e160355e';

let shell: FakeShell;

beforeEach(() => {
  shell = installFakeShell();
  shell.answer('discard_report_pdf', () => null);
  vi.mocked(loadPdfRenderer).mockResolvedValue(fakeRenderer());
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
});

afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

function rowButton(title: RegExp | string): HTMLElement {
  const list = screen.getByRole('region', { name: 'Laudos emitidos' });
  return within(list).getByRole('button', {
    name: typeof title === 'string' ? new RegExp(`^${title}`) : title,
  });
}

describe('rectificationKindLabel', () => {
  it.each([
    ['adendo', 'Adendo'],
    ['correcao', 'Correção'],
    ['retratacao', 'Retratação'],
    ['substituicao', 'Retificação'],
    ['', 'Retificação'],
  ])('%j is shown as %s', (kind, label) => expect(rectificationKindLabel(kind)).toBe(label));
});

describe('HistoryView', () => {
  it('shows placeholder rows while loading, then one row per report with its title, age, São Paulo date and rectification', async () => {
    const answer = deferred<{ reports: ReportHistoryEntry[] }>();
    const services: HistoryServices = { reports: vi.fn(() => answer.promise), open: vi.fn() };
    render(HistoryView, { schema, services, onrectify: vi.fn() });

    expect(screen.getByTestId('history-placeholders').children).toHaveLength(4);
    expect(screen.getByRole('button', { name: 'Atualizar histórico' })).toBeDisabled();

    answer.resolve({
      reports: [
        entry({ id: A, report_kind: 'morfologico2_tri', ga_display: '22s 3d', rectification: 'correcao' }),
        entry({ id: B, report_kind: 'tireoide', created_at: null, rectification: 'adendo' }),
        entry({ id: C, report_kind: 'ecocardiograma_fetal', ga_display: '30s', rectification: 'retratacao' }),
        entry({ id: '0e7c2d57-66a8-4d34-a5f3-35b9c1a3f2a1', rectification: 'outra_coisa' }),
        entry({ id: '9d2ab0f5-7a0e-4a1b-9d42-0c0b4c3d5e6f', report_kind: 'desconhecido' }),
        entry({ id: '3e5f0a7b-1c2d-4e8f-9a0b-1c2d3e4f5a6b', report_kind: null }),
      ],
    });
    await settle();

    expect(screen.queryByTestId('history-placeholders')).toBeNull();
    expect(screen.getByRole('button', { name: 'Atualizar histórico' })).toBeEnabled();
    const rows = within(screen.getByRole('region', { name: 'Laudos emitidos' })).getAllByRole('listitem');
    // 01:30 UTC on 10 March is still 9 March in São Paulo, whatever the machine's zone.
    expect(rows.map((row) => row.querySelector('button')!.textContent!.replace(/\s+/g, ' ').trim())).toEqual([
      'Morfológico 2º trim. 22s 3d · 9 de mar. de 2026, 22:30 · Correção',
      'Tireoide IG não informada · Data indisponível · Adendo',
      'Ecocardiograma fetal 30s · 9 de mar. de 2026, 22:30 · Retratação',
      'Tireoide IG não informada · 9 de mar. de 2026, 22:30 · Retificação',
      'Laudo IG não informada · 9 de mar. de 2026, 22:30',
      'Laudo IG não informada · 9 de mar. de 2026, 22:30',
    ]);
    // Only kinds the catalogue knows can be reopened.
    expect(
      rows.map((row) => within(row).queryByRole('button', { name: 'Retificar laudo' }) !== null),
    ).toEqual([true, true, true, true, false, false]);
  });

  it('offers "Retificar laudo" only with a handler, and hands it the entry', async () => {
    const listed = entry({ id: A });
    const services: HistoryServices = { reports: vi.fn(async () => ({ reports: [listed] })), open: vi.fn() };
    const first = render(HistoryView, { schema, services });
    await settle();
    expect(screen.queryByRole('button', { name: 'Retificar laudo' })).toBeNull();
    first.unmount();

    const onrectify = vi.fn();
    render(HistoryView, { schema, services, onrectify });
    await settle();
    const rectify = screen.getByRole('button', { name: 'Retificar laudo' });
    expect(rectify).toHaveAttribute('title', 'Retificar laudo');
    await fireEvent.click(rectify);
    expect(onrectify).toHaveBeenCalledWith(listed);
    expect(services.open).not.toHaveBeenCalled();
  });

  it('says when nothing was issued yet, and shows a failed load in the alert band until a refresh succeeds', async () => {
    const reports = vi
      .fn<HistoryServices['reports']>()
      .mockRejectedValueOnce({ code: 'network_error', message: 'Sem conexão com o servidor do Quillora.' })
      .mockResolvedValueOnce({ reports: [] });
    render(HistoryView, { schema, services: { reports, open: vi.fn() } });
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Sem conexão com o servidor do Quillora.');
    expect(screen.getByText('Nenhum laudo emitido ainda.')).toBeInTheDocument();

    await fireEvent.click(screen.getByRole('button', { name: 'Atualizar histórico' }));
    await settle();
    expect(reports).toHaveBeenCalledTimes(2);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText('Nenhum laudo emitido ainda.')).toBeInTheDocument();
    expect(screen.queryByRole('region', { name: 'Laudos emitidos' })).toBeNull();
  });

  it('keeps the history shown when a refresh answers that it is too large to be shown at once', async () => {
    const tooLarge = {
      code: 'history_too_large',
      message:
        'O histórico é grande demais para ser mostrado de uma vez. Seus laudos continuam guardados no Quillora.',
    };
    const reports = vi
      .fn<HistoryServices['reports']>()
      .mockResolvedValueOnce({ reports: [entry({ id: A })] })
      .mockRejectedValueOnce(tooLarge);
    render(HistoryView, { schema, services: { reports, open: vi.fn() } });
    await settle();
    await fireEvent.click(screen.getByRole('button', { name: 'Atualizar histórico' }));
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent(tooLarge.message);
    expect(rowButton('Tireoide')).toBeEnabled();
  });

  it('opens one entry at a time, shows the copy in the viewer and comes back to the list unchanged on "Concluir"', async () => {
    const opening = deferred<IssuedReport>();
    const services: HistoryServices = {
      reports: vi.fn(async () => ({
        reports: [entry({ id: A }), entry({ id: B, report_kind: 'morfologico2_tri' })],
      })),
      open: vi.fn(() => opening.promise),
    };
    render(HistoryView, { schema, services, onrectify: vi.fn() });
    await settle();

    await fireEvent.click(rowButton('Tireoide'));
    expect(services.open).toHaveBeenCalledWith(A);
    expect(within(rowButton('Tireoide')).getByText('Abrindo PDF…')).toBeInTheDocument();
    for (const button of screen.getAllByRole('button', { name: /Tireoide|Morfológico|Retificar laudo/ })) {
      expect(button).toBeDisabled();
    }
    await fireEvent.click(rowButton('Morfológico'));
    expect(services.open).toHaveBeenCalledOnce();

    opening.resolve(copyOf(A));
    await settle();
    expect(screen.queryByRole('region', { name: 'Laudos emitidos' })).toBeNull();
    expect(screen.getByRole('heading', { name: 'Conferir documento' })).toBeInTheDocument();
    expect(screen.getByText(copyOf(A).fileName)).toBeInTheDocument();

    await fireEvent.click(screen.getByRole('button', { name: 'Concluir' }));
    await settle();
    expect(shell.calls).toContainEqual({ command: 'discard_report_pdf', args: { handle: copyOf(A).handle } });
    expect(rowButton('Tireoide')).toBeEnabled();
    expect(services.reports).toHaveBeenCalledOnce();
  });

  it('shows a failed opening in the alert band and keeps the list usable', async () => {
    const services: HistoryServices = {
      reports: vi.fn(async () => ({ reports: [entry({ id: A })] })),
      open: vi
        .fn<HistoryServices['open']>()
        .mockRejectedValueOnce({ code: 'not_found', message: 'Laudo não encontrado.' })
        .mockResolvedValueOnce(copyOf(A)),
    };
    render(HistoryView, { schema, services });
    await settle();
    await fireEvent.click(rowButton('Tireoide'));
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Laudo não encontrado.');
    expect(rowButton('Tireoide')).toBeEnabled();

    await fireEvent.click(rowButton('Tireoide'));
    await settle();
    expect(screen.getByRole('heading', { name: 'Conferir documento' })).toBeInTheDocument();
  });

  it.each([
    ['while a copy is shown', true],
    ['while a copy is still being opened', false],
  ])('leaving the route %s releases the copy', async (_when, shown) => {
    const opening = deferred<IssuedReport>();
    const services: HistoryServices = {
      reports: vi.fn(async () => ({ reports: [entry({ id: A })] })),
      open: vi.fn(() => opening.promise),
    };
    const { unmount } = render(HistoryView, { schema, services });
    await settle();
    await fireEvent.click(rowButton('Tireoide'));
    if (shown) {
      opening.resolve(copyOf(A));
      await settle();
      expect(screen.getByRole('heading', { name: 'Conferir documento' })).toBeInTheDocument();
    }
    unmount();
    if (!shown) opening.resolve(copyOf(A));
    await settle();
    expect(shell.calls.filter((call) => call.command === 'discard_report_pdf')).toEqual([
      { command: 'discard_report_pdf', args: { handle: copyOf(A).handle } },
    ]);
  });
});
