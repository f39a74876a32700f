import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sampleProfile } from '../../../../test/profiles';
import { deferred, settle } from '../../../../test/deferred';
import { installFakeShell, type FakeShell } from '../../../../test/fakeShell';
import {
  scriptDictation,
  type ScriptedDictation,
  type ScriptedRun,
} from '../../../../test/scriptedDictation';
import type { ClinicRecord } from '$lib/host/records/profile';
import type { ValidationIssue } from '$lib/host/records/validation';
import ConclusionEditor from './ConclusionEditor.svelte';

const CONTEXT = { report_kind: 'abdome_total', style_guide: null, extracted: {} };

let shell: FakeShell;
let dictation: ScriptedDictation;
beforeEach(() => {
  shell = installFakeShell();
  dictation = scriptDictation(shell);
});
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

const microphone = (name: string | RegExp) => screen.getByRole('button', { name });

async function startDictating(name = 'Ditar conclusão') {
  await fireEvent.click(microphone(name));
  await settle();
  return dictation.last();
}

describe('the form review', () => {
  it('dictates through the dialog and appends what was confirmed', async () => {
    const onchange = vi.fn();
    const onactivity = vi.fn();
    render(ConclusionEditor, { conclusion: 'Útero normal', onchange, onactivity });
    const field = screen.getByRole('textbox', { name: 'Conclusão' });
    expect(field).toHaveAttribute('id', 'technical-conclusion');
    expect(field).toHaveAttribute('placeholder', 'Opcional');
    await fireEvent.input(field, { target: { value: 'Útero normal.' } });
    expect(onchange).toHaveBeenLastCalledWith('Útero normal.');

    const run = await startDictating();
    const dialog = screen.getByRole('dialog', { name: 'Captura de voz' });
    expect(dialog).toHaveTextContent('Conectando o serviço de voz…');
    expect(field).toBeDisabled();
    expect(onactivity).toHaveBeenLastCalledWith(true);
    run.send({ type: 'ready' });
    await settle();
    expect(within(dialog).getByRole('status', { name: 'Captura de voz em andamento' })).toBeInTheDocument();
    run.send({ type: 'transcript', confirmed: 'sem líquido', provisional: 'livre' });
    await settle();
    expect(within(dialog).getByTestId('captured-speech')).toHaveTextContent('sem líquido livre');
    expect(microphone('Encerrar ditado')).toBeEnabled();

    await fireEvent.click(within(dialog).getByRole('button', { name: 'Ok' }));
    await settle();
    expect(dictation.stops).toEqual([false]);
    expect(within(dialog).getByRole('button', { name: 'Processando…' })).toBeDisabled();
    expect(microphone('Concluindo a transcrição…')).toBeDisabled();

    run.send({ type: 'transcript', confirmed: 'sem líquido livre', provisional: '' });
    run.send({ type: 'done' });
    run.finish();
    await settle();
    expect(onchange).toHaveBeenLastCalledWith('Útero normal sem líquido livre');
    expect(onactivity).toHaveBeenLastCalledWith(false);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('shows the distinct warnings as descriptions and the errors of the conclusion', () => {
    const issue = (severity: ValidationIssue['severity'], message: string): ValidationIssue => ({
      severity,
      message,
      field: 'conclusion_override',
      source_id: '',
      obligation_level: '',
      applicability: '',
      policy: '',
      target: { route: 'review', field_keys: ['conclusion_override'] },
    });
    render(ConclusionEditor, {
      conclusion: '',
      onchange: vi.fn(),
      issuesByField: {
        conclusion_override: [
          issue('warning', 'Revise a conclusão.'),
          issue('warning', 'Revise a conclusão.'),
          issue('error', 'Informe a conclusão.'),
        ],
      },
    });
    const field = screen.getByRole('textbox', { name: 'Conclusão' });
    expect(field).toHaveAttribute('aria-invalid', 'true');
    expect(field).toHaveAccessibleDescription('Revise a conclusão. Informe a conclusão.');
    expect(document.getElementById('conclusion-errors')).toHaveTextContent('Informe a conclusão.');
    expect(screen.getAllByText('Revise a conclusão.')).toHaveLength(1);
  });
});

const hide = () => {
  vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
  document.dispatchEvent(new Event('visibilitychange'));
};

type View = { rerender(props: { active: boolean }): Promise<void>; unmount(): void };

describe('the form review keeps the confirmed words however the dictation ends', () => {
  const INTERRUPTED = 'O ditado foi interrompido. O texto confirmado foi preservado.';
  type End = (run: ScriptedRun, view: View) => unknown;
  it.each<[string, End, { cancels: boolean; error: string | null }]>([
    ['done', (run) => run.send({ type: 'done' }), { cancels: false, error: null }],
    ['a cancel as the page becomes hidden', () => hide(), { cancels: true, error: null }],
    ['a route change', (_, view) => view.rerender({ active: false }), { cancels: true, error: null }],
    ['the review closed', (_, view) => view.unmount(), { cancels: true, error: null }],
    [
      'a failed session',
      (run) => run.fail({ code: 'native_error', message: 'x' }),
      { cancels: false, error: INTERRUPTED },
    ],
    [
      "a failure a retry cannot mend, in the host's words",
      (run) => run.fail({ code: 'dictation_failed', message: 'Confira a data e a hora do computador.' }),
      { cancels: false, error: 'Confira a data e a hora do computador.' },
    ],
    [
      "the service's error",
      (run) => run.send({ type: 'error', message: 'Serviço de voz indisponível.' }),
      { cancels: false, error: 'Serviço de voz indisponível.' },
    ],
    [
      'a failed stop',
      async () => {
        dictation.failStops({ code: 'native_error', message: 'x' });
        await fireEvent.click(microphone('Encerrar ditado'));
      },
      { cancels: false, error: INTERRUPTED },
    ],
  ])('%s', async (_, end, expected) => {
    const onchange = vi.fn();
    const view = render(ConclusionEditor, { conclusion: 'Útero normal', onchange });
    const run = await startDictating();
    run.send({ type: 'ready' });
    run.send({ type: 'transcript', confirmed: 'sem líquido', provisional: 'livre' });
    run.send({ type: 'transcript', confirmed: 'sem líquido livre', provisional: 'e anexos' });
    await settle();
    expect(onchange).not.toHaveBeenCalled();

    await end(run, view);
    await settle();
    // Once, to the text as it was, and nothing later of the same run adds to it.
    expect(onchange.mock.calls).toEqual([['Útero normal sem líquido livre']]);
    run.send({ type: 'transcript', confirmed: 'sem líquido livre e anexos', provisional: '' });
    run.send({ type: 'done' });
    run.finish();
    await settle();
    expect(onchange.mock.calls).toEqual([['Útero normal sem líquido livre']]);
    expect(dictation.stops.includes(true)).toBe(expected.cancels);
    if (expected.error !== null) {
      expect(screen.getByRole('dialog', { name: 'Ditado interrompido' })).toHaveTextContent(expected.error);
    } else {
      await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    }
  });

  it('adds nothing when nothing was confirmed', async () => {
    const onchange = vi.fn();
    render(ConclusionEditor, { conclusion: 'Útero normal', onchange });
    const run = await startDictating();
    run.send({ type: 'transcript', confirmed: '', provisional: 'talvez' });
    hide();
    await settle();
    expect(dictation.stops).toEqual([true]);
    expect(onchange).not.toHaveBeenCalled();
  });
});

describe('cancelling', () => {
  it.each([
    ['the editor becomes inactive', (view: View) => view.rerender({ active: false })],
    ['the editor is destroyed', (view: View) => view.unmount()],
    ['the page becomes hidden', () => hide()],
  ])('stops the dictation with cancel when %s, keeping the applied text', async (_, leave) => {
    const onchange = vi.fn();
    const view = render(ConclusionEditor, {
      conclusion: 'Fígado',
      onchange,
      builder: true,
      builderContext: CONTEXT,
    });
    const run = await startDictating();
    run.send({ type: 'document', body: 'Fígado normal.' });
    await leave(view);
    await settle();
    expect(dictation.stops).toEqual([true]);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    run.send({ type: 'document', body: 'depois' });
    expect(onchange.mock.calls).toEqual([['Fígado normal.']]);
  });

  it('abandons a generation when the page becomes hidden', async () => {
    const onchange = vi.fn();
    const answer = deferred<unknown>();
    shell.answer('builder_conclusion', () => answer.promise);
    render(ConclusionEditor, {
      conclusion: 'Fígado normal.',
      onchange,
      builder: true,
      builderContext: CONTEXT,
    });
    await fireEvent.click(screen.getByRole('button', { name: 'Gerar conclusão' }));
    expect(screen.getByRole('status')).toHaveTextContent('Gerando conclusão…');
    hide();
    await settle();
    expect(screen.queryByText('Gerando conclusão…')).toBeNull();
    answer.resolve({ body: 'CONCLUSÃO:\nnormal' });
    await settle();
    expect(onchange).not.toHaveBeenCalled();
  });
});

describe('the document form', () => {
  it('puts the controls into the action bar and guards them', async () => {
    const target = document.createElement('div');
    document.body.append(target);
    const onundo = vi.fn();
    const clinic: ClinicRecord = sampleProfile().clinic;
    const view = render(ConclusionEditor, {
      conclusion: '  ',
      onchange: vi.fn(),
      builder: true,
      builderContext: CONTEXT,
      clinic,
      actionsTarget: target,
      canUndo: true,
      onundo,
      scanDisabled: true,
    });
    expect(screen.getByRole('region', { name: 'Documento' })).toHaveTextContent('Clínica Aurora');
    expect(screen.getByTestId('clinic-header')).toHaveTextContent('Rua das Acácias, 120 — Curitiba/PR');
    expect(screen.getByTestId('clinic-header')).toHaveTextContent('4133334444');
    await view.rerender({ clinic: { ...clinic, whatsapp: '41999990000' } });
    expect(screen.getByTestId('clinic-header')).toHaveTextContent('41999990000');
    expect(screen.getByTestId('clinic-header')).not.toHaveTextContent('4133334444');
    const bar = within(target);
    expect(bar.getByRole('button', { name: 'Gerar conclusão' })).toBeDisabled();
    expect(bar.getByRole('button', { name: 'Escanear nova imagem' })).toBeDisabled();
    expect(bar.getByRole('button', { name: 'Refazer alteração' })).toBeDisabled();
    await fireEvent.click(bar.getByRole('button', { name: 'Desfazer última alteração' }));
    expect(onundo).toHaveBeenCalledOnce();
    expect(bar.getByRole('button', { name: 'Ditar conclusão' })).toBeEnabled();
    expect(screen.getByRole('textbox', { name: 'Laudo' })).toBeInTheDocument();
    target.remove();
  });

  it('shows a failed run with what was heard, and copies it', async () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText } });
    render(ConclusionEditor, {
      conclusion: 'Fígado',
      onchange: vi.fn(),
      builder: true,
      builderContext: CONTEXT,
    });
    const run = await startDictating();
    run.send({ type: 'transcript', confirmed: 'baço normal', provisional: '' });
    run.send({ type: 'error', message: 'Serviço de voz indisponível.' });
    await settle();
    const dialog = screen.getByRole('dialog', { name: 'Editor de laudo' });
    expect(dialog).toHaveTextContent('Serviço de voz indisponível.');
    expect(dialog).toHaveTextContent(/Fala capturada:\s*baço normal/);
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Copiar fala' }));
    expect(writeText).toHaveBeenCalledWith('baço normal');
    await fireEvent.click(within(dialog).getByRole('button', { name: 'OK' }));
    await settle();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('titles the error of the form review "Ditado interrompido", without speech to copy', async () => {
    shell.answer('start_dictation', () => Promise.reject({ code: 'microphone_unavailable', message: 'x' }));
    render(ConclusionEditor, { conclusion: null, onchange: vi.fn() });
    await fireEvent.click(microphone('Ditar conclusão'));
    await settle();
    const dialog = screen.getByRole('dialog', { name: 'Ditado interrompido' });
    expect(dialog).toHaveTextContent('O ditado foi interrompido. O texto confirmado foi preservado.');
    expect(within(dialog).queryByRole('button', { name: 'Copiar fala' })).toBeNull();
  });
});

describe('the paper’s keys and pastes', () => {
  function paper(props: Record<string, unknown> = {}) {
    const onundo = vi.fn();
    const onredo = vi.fn();
    const onchange = vi.fn();
    render(ConclusionEditor, {
      conclusion: 'Fígado normal.',
      onchange,
      builder: true,
      builderContext: CONTEXT,
      canUndo: true,
      canRedo: true,
      onundo,
      onredo,
      ...props,
    });
    return { box: screen.getByRole('textbox', { name: 'Laudo' }), onundo, onredo, onchange };
  }

  it.each<[string, KeyboardEventInit, 'undo' | 'redo' | null]>([
    ['Ctrl+Z undoes', { key: 'z', code: 'KeyZ', ctrlKey: true }, 'undo'],
    ['Ctrl+Shift+Z redoes', { key: 'Z', code: 'KeyZ', ctrlKey: true, shiftKey: true }, 'redo'],
    ['Ctrl+Y redoes', { key: 'y', code: 'KeyY', ctrlKey: true }, 'redo'],
    [
      'Ctrl+Z of a layout whose Z is elsewhere, by its letter',
      { key: 'z', code: 'KeyY', ctrlKey: true },
      'undo',
    ],
    ['AltGr with Z is a character', { key: 'z', code: 'KeyZ', ctrlKey: true, altKey: true }, null],
    ['Z alone is a letter', { key: 'z', code: 'KeyZ' }, null],
  ])('%s through the review’s history', async (_case, init, step) => {
    const { box, onundo, onredo } = paper();
    const unhandled = await fireEvent.keyDown(box, init);
    expect(onundo).toHaveBeenCalledTimes(step === 'undo' ? 1 : 0);
    expect(onredo).toHaveBeenCalledTimes(step === 'redo' ? 1 : 0);
    // The engine's own undo, which knows nothing of the review's history, never runs as well.
    expect(unhandled).toBe(step === null);
  });

  it('undoes nothing when there is nothing to undo', async () => {
    const { box, onundo } = paper({ canUndo: false });
    await fireEvent.keyDown(box, { key: 'z', code: 'KeyZ', ctrlKey: true });
    expect(onundo).not.toHaveBeenCalled();
  });

  it('takes the text and lines of a paste that brings HTML alone', async () => {
    const { box, onchange } = paper({ conclusion: '' });
    box.focus();
    const data = {
      getData: (type: string) => (type === 'text/html' ? '<p>Fi\u0301gado</p><ul><li>normal</li></ul>' : ''),
    };
    const paste = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(paste, 'clipboardData', { value: data });
    box.dispatchEvent(paste);
    expect(paste.defaultPrevented).toBe(true);
    expect(onchange).toHaveBeenLastCalledWith('Fígado\n- normal');
  });
});
