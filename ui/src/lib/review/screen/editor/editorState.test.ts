import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../../../../test/deferred';
import { installFakeShell, Rejection, type FakeShell } from '../../../../test/fakeShell';
import { scriptDictation, type ScriptedDictation } from '../../../../test/scriptedDictation';
import { DICTATION_INTERRUPTED } from './dictation';
import {
  ConclusionEditorState,
  INVALID_EDIT,
  MISSING_DOCUMENT_BODY,
  type EditorInputs,
} from './editorState.svelte';

const CONTEXT = {
  report_kind: 'abdome_total',
  style_guide: '{"training_version":1}',
  extracted: { liver_mm: 140 },
};

interface Harness {
  editor: ConclusionEditorState;
  inputs: EditorInputs & {
    conclusion: string | null;
    active: boolean;
    disabled: boolean;
    builderContext: typeof CONTEXT | null;
  };
  changes: string[];
  activity: boolean[];
}

/** An editor whose parent takes every change, as the review session does. */
function editorFor(form: 'document' | 'form', conclusion: string | null = 'Fígado normal.'): Harness {
  const changes: string[] = [];
  const activity: boolean[] = [];
  const inputs = {
    conclusion,
    builder: form === 'document',
    builderContext: form === 'document' ? CONTEXT : null,
    active: true,
    disabled: false,
    onchange(text: string) {
      changes.push(text);
      inputs.conclusion = text;
    },
    onactivity: (busy: boolean) => activity.push(busy),
  };
  return { editor: new ConclusionEditorState(inputs), inputs, changes, activity };
}

const flush = () => vi.runAllTimersAsync();

let shell: FakeShell;
let dictation: ScriptedDictation;
beforeEach(() => {
  vi.useFakeTimers();
  shell = installFakeShell();
  dictation = scriptDictation(shell);
});
afterEach(() => {
  shell.uninstall();
  vi.useRealTimers();
});

type Run = Awaited<ReturnType<typeof startRun>>;

async function startRun(harness: Harness) {
  void harness.editor.microphone();
  await flush();
  return dictation.last();
}

describe('a dictation run in the document form', () => {
  it('sends the builder context with the clamped caret and follows the event table', async () => {
    const h = editorFor('document', 'Fígado normal.');
    h.editor.setCursor(99);
    const run = await startRun(h);
    expect(run.builder).toEqual({
      type: 'builder',
      ...CONTEXT,
      auto_intent: true,
      body: 'Fígado normal.',
      cursor_utf16: 'Fígado normal.'.length,
    });
    expect(h.editor).toMatchObject({ dictating: true, phase: 'connecting', errorText: null });
    expect(h.activity).toEqual([true]);

    run.send({ type: 'ready' });
    expect(h.editor.phase).toBe('listening');
    run.send({ type: 'status', phase: 'formatting' });
    expect(h.editor.phase).toBe('formatting');
    run.send({ type: 'status', phase: 'pondering' });
    expect(h.editor.phase).toBe('formatting');

    run.send({
      type: 'document',
      body: 'Fígado normal.\nVesícula sem cálculos.',
      captured_speech: 'vesícula sem cálculos',
      provisional: 'baço',
      cursor_utf16: 38,
      instruction: '',
    });
    expect(h.changes).toEqual(['Fígado normal.\nVesícula sem cálculos.']);
    expect(h.editor).toMatchObject({ capturedSpeech: 'vesícula sem cálculos', provisional: 'baço' });
    expect(h.editor.cursor()).toBe(38);

    // A document event that carries no speech keeps what was heard; no provisional clears it;
    // without a caret of its own, the caret follows the text.
    run.send({
      type: 'document',
      body: 'Fígado normal.',
      captured_speech: '',
      provisional: '',
      cursor_utf16: null,
    });
    expect(h.editor).toMatchObject({ capturedSpeech: 'vesícula sem cálculos', provisional: '' });
    expect(h.editor.cursor()).toBe('Fígado normal.'.length);

    run.send({ type: 'transcript', confirmed: 'baço normal', provisional: 'e rins' });
    expect(h.editor.capturedSpeech).toBe('baço normal e rins');

    run.send({ type: 'done' });
    expect(h.editor).toMatchObject({ dictating: false, stopping: false, phase: 'idle', provisional: '' });
    expect(h.editor.capturedSpeech).toBe('baço normal e rins');
    expect(h.activity).toEqual([true, false]);
    run.finish();
    await flush();
    expect(h.activity).toEqual([true, false]);
    expect(h.changes).toEqual(['Fígado normal.\nVesícula sem cálculos.', 'Fígado normal.']);
  });

  it('sends the caret where the text has taken it since it was placed', async () => {
    const h = editorFor('document', 'Fígado normal.\nBaço normal.');
    h.editor.setCursor(15);
    // A scan puts its measurements before the text.
    h.inputs.conclusion = 'Baço: 98 mm\n\nFígado normal.\nBaço normal.';
    expect((await startRun(h)).builder).toMatchObject({ cursor_utf16: 28 });
    dictation.last().finish();
    await flush();
    // "Gerar conclusão" rewrites the text around it: the caret cannot be known and goes to the end.
    h.inputs.conclusion = 'ABDOME TOTAL\nSem alterações.';
    expect((await startRun(h)).builder).toMatchObject({
      cursor_utf16: 'ABDOME TOTAL\nSem alterações.'.length,
    });
  });

  it('sends no caret when none is known, and no builder without a context', async () => {
    const h = editorFor('document', null);
    expect((await startRun(h)).builder).toEqual({ type: 'builder', ...CONTEXT, auto_intent: true, body: '' });
    dictation.last().finish();
    await flush();
    h.inputs.builderContext = null;
    expect((await startRun(h)).builder).toBeNull();
  });

  it('cancels on a document without a body, keeping the text', async () => {
    const h = editorFor('document');
    const run = await startRun(h);
    run.send({ type: 'document', body: null, captured_speech: 'fígado' });
    expect(h.editor).toMatchObject({
      errorText: MISSING_DOCUMENT_BODY,
      dictating: false,
      capturedSpeech: 'fígado',
    });
    expect(dictation.stops).toEqual([true]);
    run.send({ type: 'document', body: 'tarde demais' });
    expect(h.changes).toEqual([]);
    expect(h.inputs.conclusion).toBe('Fígado normal.');
  });

  it('applies a matching edit confirmation, then hears only the end of the run', async () => {
    const h = editorFor('document');
    const run = await startRun(h);
    run.send({ type: 'document', body: 'Fígado normal. Baço normal.' });
    run.send({
      type: 'edit_confirmation',
      original_body: 'Fígado normal. Baço normal.',
      proposed_body: 'Fígado normal.',
      removed: ['Baço normal.'],
      added: [],
    });
    expect(h.changes.at(-1)).toBe('Fígado normal.');
    expect(h.editor.cursor()).toBe('Fígado normal.'.length);
    run.send({ type: 'document', body: 'ignorado' });
    run.send({ type: 'transcript', confirmed: 'ignorado', provisional: '' });
    run.send({ type: 'status', phase: 'editing' });
    expect(h.changes.at(-1)).toBe('Fígado normal.');
    expect(h.editor.capturedSpeech).toBe('');
    expect(h.editor.dictating).toBe(true);
    run.send({ type: 'done' });
    expect(h.editor.dictating).toBe(false);
    expect(h.editor.errorText).toBeNull();
  });

  const edit = { original_body: 'Fígado normal.', proposed_body: 'Fígado.', removed: ['normal'], added: [] };
  it.each([
    ['stale', { ...edit, original_body: 'Outro texto.' }],
    ['without a proposed body', { ...edit, proposed_body: null }],
    ['with removed not a list', { ...edit, removed: 'normal' }],
    ['with a number among added', { ...edit, added: [1] }],
  ])('refuses an edit confirmation %s and cancels', async (_, fields) => {
    const h = editorFor('document');
    const run = await startRun(h);
    run.send({ type: 'edit_confirmation', ...fields });
    expect(h.editor).toMatchObject({ errorText: INVALID_EDIT, dictating: false });
    expect(h.changes).toEqual([]);
    expect(dictation.stops).toEqual([true]);
  });

  it.each([
    ['its message', { message: 'Serviço de voz indisponível.' }, 'Serviço de voz indisponível.'],
    ['the interruption text without one', { message: '' }, DICTATION_INTERRUPTED],
  ])('ends on an error event with %s', async (_, fields, shown) => {
    const h = editorFor('document');
    const run = await startRun(h);
    run.send({ type: 'error', ...fields });
    expect(h.editor).toMatchObject({ errorText: shown, dictating: false, phase: 'idle' });
    expect(dictation.stops).toEqual([]);
    run.finish();
    await flush();
    expect(h.editor.errorText).toBe(shown);
  });
});

describe('the form review', () => {
  it.each([
    ['a start text ending in a letter', 'Útero normal', 'Útero normal sem líquido livre'],
    ['an empty start text', null, 'sem líquido livre'],
    ['a start text ending in a line feed', 'Útero normal.\n', 'Útero normal.\nsem líquido livre'],
  ])('appends the confirmed transcript once at the end, to %s', async (_, start, expected) => {
    const h = editorFor('form', start);
    const run = await startRun(h);
    expect(run.builder).toBeNull();
    run.send({ type: 'ready' });
    run.send({ type: 'transcript', confirmed: 'sem líquido', provisional: 'livre' });
    // A transcript that confirms nothing new keeps what was confirmed.
    run.send({ type: 'transcript', confirmed: '', provisional: 'livre' });
    run.send({ type: 'transcript', confirmed: 'sem líquido livre', provisional: '' });
    expect(h.changes).toEqual([]);
    run.send({ type: 'done' });
    expect(h.changes).toEqual([expected]);
  });

  it.each([
    ['an error event', (run: Run) => run.send({ type: 'error', message: '' })],
    ['a failed session', (run: Run) => run.fail(new Rejection({ code: 'dictation_failed', message: 'x' }))],
    ['a cancel', (_: Run, h: Harness) => h.editor.cancel()],
    ['a done with nothing confirmed', (run: Run) => run.send({ type: 'done' })],
  ])('never lets the service replace the text, which %s leaves as it was', async (_, end) => {
    const h = editorFor('form', 'Conclusão da médica.');
    const run = await startRun(h);
    run.send({ type: 'document', body: 'ditado', captured_speech: 'ditado', cursor_utf16: 6 });
    run.send({
      type: 'edit_confirmation',
      original_body: 'Conclusão da médica.',
      proposed_body: '',
      removed: ['Conclusão da médica.'],
      added: [],
    });
    expect(h.editor.capturedSpeech).toBe('ditado');
    end(run, h);
    run.finish();
    await flush();
    expect(h.changes).toEqual([]);
    expect(h.inputs.conclusion).toBe('Conclusão da médica.');
  });

  it('inserts the confirmed words after document events into the text as it was', async () => {
    const h = editorFor('form', 'Conclusão da médica.');
    const run = await startRun(h);
    run.send({ type: 'document', body: 'sem líquido livre', captured_speech: 'sem líquido livre' });
    run.send({ type: 'transcript', confirmed: 'sem líquido livre', provisional: '' });
    run.send({ type: 'done' });
    expect(h.changes).toEqual(['Conclusão da médica. sem líquido livre']);
  });

  it('appends nothing when nothing was confirmed', async () => {
    const h = editorFor('form', 'Útero normal');
    const run = await startRun(h);
    run.send({ type: 'transcript', confirmed: '', provisional: 'talvez' });
    run.send({ type: 'done' });
    expect(h.changes).toEqual([]);
  });

  it('stops on the microphone and still takes the last words', async () => {
    const h = editorFor('form', 'Útero normal');
    const run = await startRun(h);
    void h.editor.microphone();
    await flush();
    expect(dictation.stops).toEqual([false]);
    expect(h.editor).toMatchObject({ stopping: true, phase: 'transcribing', dictating: true });
    run.send({ type: 'ready' });
    expect(h.editor.phase).toBe('transcribing');
    run.send({ type: 'transcript', confirmed: 'e anexos', provisional: '' });
    run.send({ type: 'done' });
    run.finish();
    await flush();
    expect(h.changes).toEqual(['Útero normal e anexos']);
    expect(h.editor).toMatchObject({ stopping: false, dictating: false });
  });
});

describe('failures and abandoned runs', () => {
  it('shows the interruption text whatever the host refused, and keeps the text', async () => {
    const h = editorFor('document');
    shell.answer(
      'start_dictation',
      () => new Rejection({ code: 'dictation_active', message: 'Encerre o ditado aberto.' }),
    );
    await h.editor.microphone();
    expect(h.editor).toMatchObject({ errorText: DICTATION_INTERRUPTED, dictating: false, phase: 'idle' });
    expect(h.activity).toEqual([true, false]);
    expect(h.changes).toEqual([]);
  });

  it('says what to do for a report too long to dictate in, not to tap the microphone again', async () => {
    const h = editorFor('document');
    const tooLong =
      'Este laudo ficou longo demais para o ditado. O texto foi preservado. Digite o restante, ou ' +
      'encurte o laudo e toque no microfone de novo.';
    shell.answer(
      'start_dictation',
      () => new Rejection({ code: 'dictation_report_too_long', message: tooLong }),
    );
    await h.editor.microphone();
    expect(h.editor).toMatchObject({ errorText: tooLong, dictating: false, phase: 'idle' });
    expect(h.changes).toEqual([]);
  });

  it('resets on a failed stop with the interruption text', async () => {
    const h = editorFor('form');
    await startRun(h);
    dictation.failStops({ code: 'native_error', message: 'x' });
    await h.editor.microphone();
    expect(h.editor).toMatchObject({ errorText: DICTATION_INTERRUPTED, dictating: false, stopping: false });
  });

  it('drops every event and the answer of a cancelled run, also once a new run started', async () => {
    const h = editorFor('form', 'Base');
    const first = await startRun(h);
    first.send({ type: 'transcript', confirmed: 'primeira', provisional: '' });
    h.editor.cancel();
    expect(dictation.stops).toEqual([true]);
    expect(h.editor.dictating).toBe(false);
    const second = await startRun(h);
    first.send({ type: 'ready' });
    first.send({ type: 'error', message: 'antiga' });
    first.send({ type: 'done' });
    first.fail({ code: 'dictation_failed', message: 'antiga' });
    await flush();
    expect(h.editor).toMatchObject({ dictating: true, phase: 'connecting', errorText: null });
    second.send({ type: 'transcript', confirmed: 'segunda', provisional: '' });
    second.send({ type: 'done' });
    // The cancelled run's words went in as it was cancelled; the next run starts from them.
    expect(h.changes).toEqual(['Base primeira', 'Base primeira segunda']);
    expect(h.activity).toEqual([true, false, true, false]);
  });

  it('starts nothing while disabled or generating', async () => {
    const h = editorFor('document');
    h.inputs.disabled = true;
    await h.editor.microphone();
    h.inputs.disabled = false;
    shell.answer('builder_conclusion', () => deferred().promise);
    void h.editor.generate();
    await h.editor.microphone();
    expect(dictation.runs).toEqual([]);
  });
});

describe('"Gerar conclusão"', () => {
  const generated = 'Fígado normal.\nIMPRESSÃO DIAGNÓSTICA:\nExame sem alterações.';

  it('replaces the text and reveals the conclusion heading', async () => {
    const h = editorFor('document', 'Fígado normal.');
    shell.answer('builder_conclusion', () => ({ body: generated }));
    const running = h.editor.generate();
    expect(h.editor.generating).toBe(true);
    await running;
    expect(shell.calls.at(-1)).toEqual({
      command: 'builder_conclusion',
      args: {
        input: { report_kind: 'abdome_total', body: 'Fígado normal.', style_guide: CONTEXT.style_guide },
      },
    });
    expect(h.changes).toEqual([generated]);
    expect(h.editor.sectionReveal).toEqual({ body: generated, offset: 15, id: 1 });
    expect(h.editor.generating).toBe(false);
    expect(h.activity).toEqual([true, false]);
  });

  it('asks the services it is given, not the host', async () => {
    const h = editorFor('document', 'Fígado normal.');
    const asked: string[] = [];
    const editor = new ConclusionEditorState(h.inputs, {
      startDictation: () => Promise.reject(new Error('not used')),
      stopDictation: () => Promise.resolve(),
      builderConclusion: async (kind, body) => {
        asked.push(`${kind}: ${body}`);
        return { body: generated };
      },
    });
    await editor.generate();
    expect(asked).toEqual(['abdome_total: Fígado normal.']);
    expect(shell.calls.filter((call) => call.command === 'builder_conclusion')).toEqual([]);
    expect(h.changes).toEqual([generated]);
  });

  it('reveals nothing when the heading has text after its colon', async () => {
    const h = editorFor('document');
    shell.answer('builder_conclusion', () => ({ body: 'IMPRESSÃO DIAGNÓSTICA: sem alterações.' }));
    await h.editor.generate();
    expect(h.changes).toEqual(['IMPRESSÃO DIAGNÓSTICA: sem alterações.']);
    expect(h.editor.sectionReveal).toBeNull();
  });

  it.each([
    ['the physician typed', (h: Harness) => (h.inputs.conclusion = 'Fígado normal. Baço')],
    [
      'the report kind changed',
      (h: Harness) => (h.inputs.builderContext = { ...CONTEXT, report_kind: 'tireoide' }),
    ],
    ['the editor became inactive', (h: Harness) => (h.inputs.active = false)],
  ])('drops the answer when %s meanwhile', async (_, change) => {
    const h = editorFor('document');
    const answer = deferred<unknown>();
    shell.answer('builder_conclusion', () => answer.promise);
    const running = h.editor.generate();
    await flush();
    change(h);
    answer.resolve({ body: generated });
    await running;
    expect(h.changes).toEqual([]);
    expect(h.editor.generating).toBe(false);
  });

  it('drops the answer and the failure of a cancelled generation', async () => {
    const h = editorFor('document');
    const answer = deferred<unknown>();
    shell.answer('builder_conclusion', () => answer.promise);
    const running = h.editor.generate();
    h.editor.cancel();
    expect(h.editor.generating).toBe(false);
    expect(h.activity).toEqual([true, false]);
    answer.reject({ code: 'network_error', message: 'Sem conexão.' });
    await running;
    expect(h.editor.errorText).toBeNull();
    expect(h.activity).toEqual([true, false]);
  });

  it('shows a failure of the builder and of the scan in the error dialog', async () => {
    const h = editorFor('document');
    shell.answer(
      'builder_conclusion',
      () => new Rejection({ code: 'network_error', message: 'Sem conexão com o servidor.' }),
    );
    await h.editor.generate();
    expect(h.editor.errorText).toBe('Sem conexão com o servidor.');
    h.editor.dismissError();
    h.inputs.onscan = () => Promise.reject(new Error('limite'));
    await h.editor.scan();
    expect(h.editor.errorText).toBe('Não foi possível concluir esta ação.');
  });

  it.each([
    ['a blank text', (h: Harness) => (h.inputs.conclusion = '  \n')],
    ['no builder context', (h: Harness) => (h.inputs.builderContext = null)],
  ])('does not run with %s', async (_, change) => {
    const h = editorFor('document');
    change(h);
    await h.editor.generate();
    expect(shell.calls).toEqual([]);
  });
});
