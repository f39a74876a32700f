import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, Rejection, type FakeShell } from '../../../test/fakeShell';
import { compiledSchema } from '../../../test/compiledSchema';
import { PLACEHOLDER_PATIENT } from '$lib/review/model/constants';
import { stagedPdf } from '../../../test/sessionHarness';
import type { NewReportDraft } from '$lib/shell/review/reviewKeeper.svelte';
import NewReportView from './NewReportView.svelte';
import { filterReportKinds } from './reportKinds';

const schema = compiledSchema();

function training(reportKind: string, guide: string | null) {
  return { id: null, report_kind: reportKind, revision: 0, guide, samples: [] };
}

const titles = (search: string) => filterReportKinds(schema.reports, search).map((report) => report.title);

describe('filterReportKinds', () => {
  it.each([
    ['obst 2', ['Obstétrico 2º/3º trim.', 'Obstétrico com Doppler 2º/3º trim.']],
    ['morfologico', ['Morfológico 1º trim.', 'Morfológico 2º trim.']],
    ['  TIREOIDE   doppler ', ['Tireoide com Doppler']],
    ['doppler obst', ['Dopplervelocimetria obstétrica', 'Obstétrico com Doppler 2º/3º trim.']],
    ['ressonância', []],
  ])('“%s” lists %j', (search, expected) => {
    expect(titles(search)).toEqual(expected);
  });

  it('lists every kind in document order for an empty search', () => {
    expect(titles('   ')).toEqual(schema.reports.map((report) => report.title));
  });
});

describe('NewReportView', () => {
  let shell: FakeShell;
  const discards = () =>
    shell.calls.filter((call) => call.command === 'discard_worksheet_file').map((call) => call.args.id);
  const trainings = () => shell.calls.filter((call) => call.command === 'get_training');

  beforeEach(() => {
    shell = installFakeShell();
    shell.answer('discard_worksheet_file', () => null);
  });

  afterEach(() => shell.uninstall());

  function show(initialDraft: NewReportDraft | null = null) {
    const onprepared = vi.fn();
    const view = render(NewReportView, { props: { schema, initialDraft, onprepared } });
    return { onprepared, ...view };
  }

  // Label and text queries: role queries compute every accessible name and are slow on a long list.
  const kinds = () => within(screen.getByLabelText('Tipos de laudo'));
  const kind = (title: string) => kinds().getByLabelText(title);
  const searchField = () => screen.getByPlaceholderText('Pesquisar laudo');
  const automatic: NewReportDraft = {
    mode: 'automatic',
    reportKind: 'mamas',
    patient: PLACEHOLDER_PATIENT,
    files: [
      stagedPdf('3f2504e0-4f89-41d3-9a0c-0305e82c3301'),
      stagedPdf('9b2f6c1e-1a2b-4c3d-8e4f-a1b2c3d4e5f6'),
    ],
  };

  it('filters the kinds as the physician types and says when none is left', async () => {
    show();
    expect(screen.getByLabelText('Novo laudo').tagName).toBe('SECTION');
    expect(screen.getByLabelText('Pesquisar laudo')).toBe(searchField());
    await fireEvent.input(searchField(), { target: { value: 'morfologico' } });
    expect(
      [...screen.getByLabelText('Tipos de laudo').querySelectorAll('button')].map((button) =>
        button.getAttribute('aria-label'),
      ),
    ).toEqual(['Morfológico 1º trim.', 'Morfológico 2º trim.']);
    await fireEvent.input(searchField(), { target: { value: 'xyz' } });
    expect(screen.getByText('Nenhum laudo encontrado.')).toBeInTheDocument();
  });

  it.each([
    [
      'with the physician’s style guide',
      '{"training_version":1}',
      { initialStyleGuide: '{"training_version":1}' },
    ],
    ['without one', null, {}],
  ])(
    'hands over the chosen kind %s, asking for the guide once however often it is clicked',
    async (_name, guide, extra) => {
      shell.answer('get_training', (args) => training(String(args.reportKind), guide));
      const { onprepared } = show();
      const button = kind('Tireoide');
      button.click();
      button.click();
      await vi.waitFor(() => expect(onprepared).toHaveBeenCalled(), { timeout: 10_000 });
      await fireEvent.click(button);
      expect(onprepared).toHaveBeenCalledOnce();
      expect(trainings()).toEqual([{ command: 'get_training', args: { reportKind: 'tireoide' } }]);
      expect(onprepared).toHaveBeenCalledWith({
        ...extra,
        blankEditor: true,
        mode: 'manual',
        reportKind: 'tireoide',
        patient: PLACEHOLDER_PATIENT,
      });
    },
  );

  it('keeps the held files through a failure, and discards them once the retry hands the kind over', async () => {
    let fail = true;
    shell.answer('get_training', (args) =>
      fail
        ? new Rejection({ code: 'network', message: 'Sem conexão.' })
        : training(String(args.reportKind), null),
    );
    const { onprepared } = show(automatic);
    await fireEvent.click(kind('Mamas'));
    const message = await screen.findByText(
      'Não foi possível carregar seu padrão de laudo. Tente novamente.',
    );
    expect(message.closest('[role="alert"]')).not.toBeNull();
    expect(kind('Mamas')).toBeEnabled();
    expect(onprepared).not.toHaveBeenCalled();
    expect(discards()).toEqual([]);

    fail = false;
    await fireEvent.click(screen.getByText('Tentar novamente'));
    await vi.waitFor(() => expect(onprepared).toHaveBeenCalledOnce(), { timeout: 10_000 });
    expect(onprepared.mock.calls[0]?.[0]).toMatchObject({ mode: 'manual', reportKind: 'mamas' });
    expect(discards()).toEqual(automatic.files.map((file) => file.id));
  });

  it('shows that it is preparing and disables the kinds meanwhile', async () => {
    let release: (value: unknown) => void = () => {};
    shell.answer('get_training', () => new Promise((resolve) => (release = resolve)));
    show();
    await fireEvent.click(kind('Mamas'));
    expect(screen.getByText('Preparando seu padrão de laudo…').closest('[role="status"]')).not.toBeNull();
    expect(kind('Tireoide')).toBeDisabled();
    release(training('mamas', null));
  });

  it.each<[string, NewReportDraft | null, number]>([
    ['discards the files of a review that went back when left without a choice', automatic, 2],
    [
      'has nothing to discard after a manual draft',
      { mode: 'manual', reportKind: 'mamas', patient: PLACEHOLDER_PATIENT, blankEditor: true },
      0,
    ],
  ])('%s', (_name, draft, count) => {
    const { unmount } = show(draft);
    unmount();
    expect(discards()).toHaveLength(count);
  });

  it('opens nothing when the guide arrives after the physician left', async () => {
    let release: (value: unknown) => void = () => {};
    shell.answer('get_training', () => new Promise((resolve) => (release = resolve)));
    const { onprepared, unmount } = show(automatic);
    await fireEvent.click(kind('Mamas'));
    unmount();
    release(training('mamas', null));
    await vi.waitFor(() => expect(discards()).toHaveLength(2), { timeout: 10_000 });
    for (let i = 0; i < 20; i += 1) await Promise.resolve();
    expect(onprepared).not.toHaveBeenCalled();
  });
});
