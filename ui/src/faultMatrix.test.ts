// The fault matrix, page side: every row of host/tests/faults/fault_matrix.json (whose host
// answers the host's own test checks against the service double) is fed, as the host answers
// it, into the page code that meets it: the open review for the review's commands and the
// emission, the application flow for refused sessions and the keyring, the conclusion editor
// for dictation, the command wrappers for the rest. Each row checks the text the physician
// sees and, where a review or a conclusion is open, that what was typed is still there (a
// refused session ends on the sign-in screen, which closes the review by design).
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppFlow } from '$lib/shell/flow/appFlow.svelte';
import {
  generateReport,
  getClinicLogo,
  openReportPdf,
  trainingFile,
  validateReport,
} from '$lib/host/commands';
import { commandErrorMessage } from '$lib/host/errors';
import { compiledSchema, MARIA } from './test/compiledSchema';
import { settle } from './test/deferred';
import { fakeServices, ready, validation } from './test/sessionHarness';
import { ConclusionEditorState } from '$lib/review/screen/editor/editorState.svelte';
import { ReviewFlow } from '$lib/review/screen/reviewFlow.svelte';
import { buildInitialDraft } from '$lib/review/model/seed';
import matrixText from '../../host/tests/faults/fault_matrix.json?raw';
import compiledSchemaText from '../public/report-schema.json?raw';
import { installFakeShell, Rejection, type FakeShell } from './test/fakeShell';
import { clinicRecord, sampleProfile, sessionView } from './test/profiles';
import { newDocumentSeed } from './test/reviewSeeds';
import { issuedReport } from './test/reviewReplies';
import { sampleSchemaReply } from './test/schemaReply';
import { scriptDictation } from './test/scriptedDictation';

interface Row {
  name: string;
  command: string;
  host: { ok: boolean; answer: unknown; events?: Record<string, unknown>[] };
  /** The host's answer to the emission sent again, when it is a refusal. */
  service?: { retry?: { answer?: unknown } };
  page: {
    flow:
      | 'review_check'
      | 'emission'
      | 'emission_after_edit'
      | 'session'
      | 'boot'
      | 'dictation'
      | 'transport'
      | 'schema';
    text?: string;
    kept_notice?: boolean;
    stage?: 'final' | 'review';
    emission?: 'kept' | 'renewed';
    /** What the physician sees once the corrected review is sent again. */
    after_edit?: { text?: string; stage: 'review' | 'issued' };
    screen?: 'login' | 'error';
    source?: 'network' | 'bundle';
  };
}

const rows: Row[] = JSON.parse(matrixText).rows;
const byFlow = (flow: Row['page']['flow']) => rows.filter((row) => row.page.flow === flow);

const schema = compiledSchema();
const FORM_KIND = 'abdome_superior';
const TYPED = { hepatometria_d_mm: 140 };
const CONCLUSION = 'Fígado de dimensões normais.';

/** What the host answers: its value, or a rejection with its error. */
const hostReply = (row: Row) => () => (row.host.ok ? row.host.answer : new Rejection(row.host.answer));

let shell: FakeShell;
beforeEach(() => {
  shell = installFakeShell();
});
afterEach(() => {
  shell.uninstall();
  vi.useRealTimers();
});

describe('the open review', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });

  /** A review as the physician holds it before "Gerar PDF": a form, or a written report. */
  type Kind = 'form' | 'written';
  const KINDS: Kind[] = ['form', 'written'];

  /**
   * A new report for a registered patient, its values (on the form) and conclusion typed,
   * whose check and emission go through the real command wrappers to the shell.
   */
  async function typedReview(kind: Kind) {
    const { fakes, services } = fakeServices();
    services.validate = (...args) => validateReport(...args);
    services.generate = (input) => generateReport(input);
    shell.answer('validate_report', () => validation(false));
    let emissions = 0;
    const seed =
      kind === 'form'
        ? buildInitialDraft(schema, FORM_KIND, MARIA, {}, null, null, '2026-03-10')
        : newDocumentSeed(FORM_KIND, MARIA);
    const flow = new ReviewFlow({
      seed,
      schema,
      services,
      nextEmissionID: () => `emission-${++emissions}`,
      onback: vi.fn(),
      onbalance: vi.fn(),
      onreference: vi.fn(),
      onattachments: vi.fn(),
      focusElement: async () => undefined,
      focusOnActivation: async () => undefined,
    });
    flow.start();
    if (kind === 'written') {
      const clinic = clinicRecord();
      flow.applyClinics([clinic]);
      flow.chooseClinic(clinic.id);
    } else {
      flow.editClinical('hepatometria_d_mm', TYPED.hepatometria_d_mm);
    }
    flow.editConclusion(CONCLUSION);
    await vi.advanceTimersByTimeAsync(500);
    fakes.recalculate.last().resolve(ready());
    await settle();
    return flow;
  }

  /** "Conferir laudo" with the shell's answer to validate_report. */
  async function check(flow: ReviewFlow, answer: () => unknown): Promise<void> {
    shell.answer('validate_report', answer);
    await flow.continueReview();
    await settle();
  }

  /**
   * The physician asks for the PDF with the shell's answer to generate_report: "Gerar PDF" on
   * the form's final review, after a check; a written report's "Avançar" checks and emits at once.
   */
  async function issue(flow: ReviewFlow, kind: Kind, answer: () => unknown): Promise<void> {
    shell.answer('generate_report', answer);
    if (kind === 'written') {
      await check(flow, () => validation(true));
      return;
    }
    if (flow.stage !== 'final') await check(flow, () => validation(true));
    expect(flow.stage).toBe('final');
    await flow.emit();
  }

  function emissionIDs(): unknown[] {
    return shell.calls
      .filter((call) => call.command === 'generate_report')
      .map((call) => (call.args.input as { emission_id: unknown }).emission_id);
  }

  function expectNothingLost(flow: ReviewFlow, kind: Kind, conclusion = CONCLUSION): void {
    if (kind === 'form') expect(flow.snapshot?.extracted).toMatchObject(TYPED);
    expect(flow.snapshot?.conclusionOverride).toBe(conclusion);
    expect(flow.session.seed.patient).toEqual(MARIA);
  }

  /** Each row in a form review and in a written one. */
  const inBoth = (flow: Row['page']['flow']) =>
    byFlow(flow).flatMap((row) => KINDS.map((kind) => [row.name, kind, row] as const));

  it.each(byFlow('review_check').map((row) => [row.name, row] as const))('%s', async (_, row) => {
    const flow = await typedReview('form');
    await check(flow, hostReply(row));
    expect(flow.notice).toBe(row.page.text);
    expect(flow.stage).toBe('review');
    expectNothingLost(flow, 'form');
  });

  it.each(inBoth('emission'))('%s (%s review)', async (_, kind, row) => {
    const flow = await typedReview(kind);
    await issue(flow, kind, hostReply(row));
    expect(flow.notice).toBe(row.page.text);
    expect(flow.keptNotice).toBe(row.page.kept_notice ? row.page.text : null);
    expect(flow.stage).toBe(row.page.stage);
    expect(flow.generating).toBe(false);
    expectNothingLost(flow, kind);

    // The PDF asked for again, after a new check where the review was sent back to it.
    await issue(flow, kind, () => issuedReport());
    expect(flow.issued).toEqual(issuedReport());
    const [first, again] = emissionIDs();
    if (row.page.emission === 'kept') expect(again).toBe(first);
    else expect(again).not.toBe(first);
  });

  it.each(inBoth('emission_after_edit'))('%s (%s review)', async (_, kind, row) => {
    const flow = await typedReview(kind);
    await issue(flow, kind, hostReply(row));
    expect(flow.notice).toBe(row.page.text);
    expect(flow.keptNotice).toBe(row.page.kept_notice ? row.page.text : null);
    expect(flow.stage).toBe(row.page.stage);

    // One character corrected, checked again, and the PDF asked for with the host's answer to that.
    await flow.returnToForm();
    const corrected = CONCLUSION.slice(0, -1);
    flow.editConclusion(corrected);
    const refusal = row.service?.retry?.answer;
    await issue(flow, kind, () => (refusal === undefined ? issuedReport() : new Rejection(refusal)));
    const [first, again] = emissionIDs();
    expect(again).toBe(first);
    const sent = shell.calls.filter((call) => call.command === 'generate_report').at(-1);
    expect((sent?.args.input as { conclusion_override: unknown }).conclusion_override).toBe(corrected);
    const after = row.page.after_edit;
    if (after?.stage === 'issued') {
      expect(flow.issued).toEqual(issuedReport());
      return;
    }
    expect(flow.notice).toBe(after?.text);
    expect(flow.stage).toBe(after?.stage);
    expectNothingLost(flow, kind, corrected);

    // The service proved the first attempt issued: asking for the PDF again asks first, and
    // a physician who declines is charged nothing.
    shell.answer('validate_report', () => validation(true));
    const declined = kind === 'written' ? flow.continueReview() : check(flow, () => validation(true));
    await settle();
    if (kind === 'form') {
      await declined;
      void flow.emit();
      await settle();
    }
    expect(flow.askingToIssueAgain).toBe(true);
    flow.answerIssueAgain(false);
    await declined;
    await settle();
    expect(emissionIDs()).toHaveLength(2);

    // Only a yes issues again, under a new id: a second report, and a second charge.
    expect(flow.stage).toBe('final');
    shell.answer('generate_report', () => issuedReport());
    const confirmed = flow.emit();
    await settle();
    expect(flow.askingToIssueAgain).toBe(true);
    flow.answerIssueAgain(true);
    await confirmed;
    await settle();
    expect(flow.issued).toEqual(issuedReport());
    expect(emissionIDs()).toHaveLength(3);
    expect(emissionIDs().at(-1)).not.toBe(first);
  });
});

describe('the application flow', () => {
  async function startedFlow(): Promise<AppFlow> {
    const flow = new AppFlow();
    stop = flow.start();
    await vi.waitFor(() => expect(flow.phase).not.toBe('booting'), { timeout: 10_000 });
    return flow;
  }
  let stop: (() => void) | undefined;
  afterEach(() => {
    stop?.();
    stop = undefined;
  });
  function answerSignedIn(): void {
    shell.answer('bootstrap_session', () => ({ status: 'authenticated', session: sessionView() }));
    shell.answer('get_me', () => sampleProfile());
    shell.answer('get_report_schema', () => sampleSchemaReply());
  }

  it.each(byFlow('session').map((row) => [row.name, row] as const))('%s', async (_, row) => {
    answerSignedIn();
    const flow = await startedFlow();
    expect(flow.screen).toBe('consent');
    shell.answer(row.command, hostReply(row));
    const call =
      row.command === 'generate_report'
        ? generateReport({
            emission_id: 'emission-1',
            context: { report_kind: FORM_KIND },
            extracted: TYPED,
            extracted_original: null,
            extraction_proof: null,
            conclusion_override: CONCLUSION,
            supersedes_report_id: null,
            rectification: null,
            clinic_id: null,
          })
        : validateReport({ report_kind: FORM_KIND }, TYPED, CONCLUSION, null, null);
    await expect(call).rejects.toEqual(row.host.answer);
    expect(flow.screen).toBe('login');
    expect(flow.sessionNotice).toBe(row.page.text);
  });

  it.each(byFlow('boot').map((row) => [row.name, row] as const))('%s', async (_, row) => {
    shell.answer('bootstrap_session', hostReply(row));
    const flow = await startedFlow();
    expect(flow.screen).toBe(row.page.screen);
    expect(row.page.screen === 'login' ? flow.secureStoreMessage : flow.bootError).toBe(row.page.text);
  });

  it.each(byFlow('schema').map((row) => [row.name, row] as const))('%s', async (_, row) => {
    answerSignedIn();
    // The host answers its compiled-in document, which is the page's own.
    shell.answer('get_report_schema', () => ({
      ...(row.host.answer as object),
      schema: JSON.parse(compiledSchemaText),
    }));
    const flow = await startedFlow();
    expect(flow.phase).toBe('authenticated');
    expect(flow.schemaSource).toBe(row.page.source);
  });
});

describe('dictation into the conclusion', () => {
  it.each(byFlow('dictation').map((row) => [row.name, row] as const))('%s', async (_, row) => {
    const dictation = scriptDictation(shell);
    const inputs = {
      conclusion: CONCLUSION as string | null,
      builder: false,
      builderContext: null,
      active: true,
      disabled: false,
      onchange(text: string) {
        inputs.conclusion = text;
      },
    };
    const editor = new ConclusionEditorState(inputs);
    const running = editor.microphone();
    await vi.waitFor(() => expect(dictation.runs).toHaveLength(1), { timeout: 10_000 });
    for (const event of row.host.events ?? []) dictation.last().send(event);
    dictation.last().fail(row.host.answer);
    await running;
    expect(editor.errorText).toBe(row.page.text);
    expect(editor.dictating).toBe(false);
    // What was there and the last words the service confirmed are the text.
    const confirmed = (row.host.events ?? [])
      .map((event) => event.confirmed)
      .filter((words): words is string => typeof words === 'string' && words !== '')
      .at(-1);
    expect(inputs.conclusion).toBe(confirmed === undefined ? CONCLUSION : `${CONCLUSION} ${confirmed}`);
  });
});

describe('the other commands', () => {
  const wrappers: Record<string, () => Promise<unknown>> = {
    get_clinic_logo: () => getClinicLogo('9b2f6c1e-1a2b-4c3d-8e4f-a1b2c3d4e5f6'),
    training_file: () => trainingFile('9b2f6c1e-1a2b-4c3d-8e4f-a1b2c3d4e5f6'),
    open_report_pdf: () => openReportPdf('9b2f6c1e-1a2b-4c3d-8e4f-a1b2c3d4e5f6'),
  };
  it.each(byFlow('transport').map((row) => [row.name, row] as const))('%s', async (_, row) => {
    shell.answer(row.command, hostReply(row));
    const wrapper = wrappers[row.command];
    expect(wrapper).toBeDefined();
    const failure = await wrapper!().then(
      () => null,
      (reason: unknown) => reason,
    );
    expect(failure).toEqual(row.host.answer);
    expect(commandErrorMessage(failure)).toBe(row.page.text);
  });
});
