import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { invokeCommand } from '$lib/host/invoke';
import { StagedFileView } from '$lib/host/records/files';
import { PLACEHOLDER_PATIENT } from '$lib/review/constants';
import type { ManualDraft } from '$lib/review/reviewHost.svelte';
import { deferred, settle } from '../../test/deferred';
import { Rejection, type FakeShell } from '../../test/fakeShell';
import { sampleProfile, UNAUTHORIZED_ERROR } from '../../test/profiles';
import { FILE_A, FILE_B, stagedExamFiles } from '../../test/reviewReplies';
import { installSignedInShell } from '../../test/signedInShell';
import { AppFlow } from './appFlow.svelte';

let shell: FakeShell;
let stop: (() => void) | undefined;

beforeEach(() => {
  shell = installSignedInShell();
  shell.answer('discard_worksheet_file', () => null);
  shell.answer('logout', () => null);
});

afterEach(() => {
  stop?.();
  stop = undefined;
  shell.uninstall();
});

const FILES = StagedFileView.array().parse(stagedExamFiles());

function draft(initialStyleGuide?: string): ManualDraft {
  return {
    mode: 'manual',
    reportKind: 'tireoide',
    patient: { ...PLACEHOLDER_PATIENT },
    blankEditor: true,
    ...(initialStyleGuide === undefined ? {} : { initialStyleGuide }),
  };
}

/** Signed in and past the gates, on the new report. */
async function onNewReport(): Promise<AppFlow> {
  const flow = new AppFlow();
  stop = flow.start();
  await settle();
  flow.acceptConsent();
  await flow.navigateTo('newReport');
  return flow;
}

/** A review open on the new report whose reading staged FILES. */
async function reviewWithFiles(): Promise<AppFlow> {
  const flow = await onNewReport();
  flow.review.onprepared(draft());
  flow.review.onattachments(FILES);
  return flow;
}

const discarded = () =>
  shell.calls.filter((call) => call.command === 'discard_worksheet_file').map((call) => call.args.id);

describe('hand-over between the new report and its review', () => {
  it('seeds a document review from the chosen kind with the physician’s style guide', async () => {
    const flow = await onNewReport();
    flow.review.onprepared(draft('Guia do Dr.'));
    expect(flow.reviewOpen).toBe(true);
    expect(flow.review.reviewSeed?.context).toMatchObject({
      report_kind: 'tireoide',
      document_body: '',
      style_guide: 'Guia do Dr.',
    });
    expect(flow.review.reviewTitle()).toBe('Tireoide');
  });

  it('keeps the review and its files through other routes, and discards them once the review went back and the physician left', async () => {
    const flow = await reviewWithFiles();
    const seed = flow.review.reviewSeed;
    await flow.navigateTo('patients');
    await flow.navigateTo('newReport');
    expect(flow.review.reviewSeed).toBe(seed);
    expect(discarded()).toEqual([]);

    await flow.review.onback();
    expect(flow.reviewOpen).toBe(false);
    expect(flow.route).toBe('newReport');
    expect(flow.review.newReportDraft).toMatchObject({ mode: 'automatic', files: FILES });
    expect(discarded()).toEqual([]);

    await flow.navigateTo('patients');
    expect(discarded()).toEqual([FILE_A, FILE_B]);
    expect(flow.review.newReportDraft).toBeNull();
  });

  it('goes home after the issued report and reloads the profile and the catalogue', async () => {
    const flow = await reviewWithFiles();
    const loads = () => shell.calls.filter((call) => call.command === 'get_me').length;
    const before = loads();
    flow.review.markIssued();
    await flow.review.onfinished();
    await settle();
    expect([flow.route, flow.reviewOpen, loads() - before]).toEqual(['home', false, 1]);
    expect(discarded()).toEqual([FILE_A, FILE_B]);
  });

  it('shows the balance the review reports at once, in the shell’s profile', async () => {
    const flow = await reviewWithFiles();
    const me = deferred();
    shell.answer('get_me', () => me.promise);
    const pending = flow.review.onbalance(6000);
    expect(flow.profile?.account.balance_cents).toBe(6000);
    me.resolve(sampleProfile());
    await pending;
    expect(flow.profile?.account.balance_cents).toBe(12000);
  });
});

describe('leaving the signed-in state discards the staged files', () => {
  const waysOut: Array<[string, (flow: AppFlow) => Promise<unknown>]> = [
    ['signing out', (flow) => flow.signOut()],
    ['a deleted account', (flow) => flow.clearSignedInState()],
    [
      'a refused session',
      async () => {
        shell.answer('search_patients', () => new Rejection(UNAUTHORIZED_ERROR));
        await invokeCommand('search_patients', { query: 'ana' }).catch(() => undefined);
      },
    ],
  ];

  it.each(waysOut.flatMap(([name, leave]) => [true, false].map((wentBack) => [name, wentBack, leave] as const)))(
    '%s (review went back: %s)',
    async (_name, wentBack, leave) => {
      const flow = await reviewWithFiles();
      if (wentBack) await flow.review.onback();
      await leave(flow);
      await settle();
      expect(discarded()).toEqual([FILE_A, FILE_B]);
      expect({ phase: flow.phase, route: flow.route, open: flow.reviewOpen, draft: flow.review.newReportDraft }).toEqual({
        phase: 'loggedOut',
        route: 'home',
        open: false,
        draft: null,
      });
    },
  );

  it('signs out only once the files are discarded, straight from the shell to sign-in', async () => {
    const flow = await reviewWithFiles();
    const discard = deferred();
    shell.answer('discard_worksheet_file', () => discard.promise);
    const signingOut = flow.signOut();
    await settle();
    expect(discarded()).toEqual([FILE_A, FILE_B]);
    expect(flow.screen).toBe('shell');
    discard.resolve(null);
    await signingOut;
    expect(flow.screen).toBe('login');
  });

  it('drops a reopening that answers after the sign-out', async () => {
    const flow = await reviewWithFiles();
    flow.review.markIssued();
    const revision = deferred();
    shell.answer('get_report_revision', () => revision.promise);
    const reopening = flow.review.reopenForRectification({ id: FILE_A, report_kind: 'tireoide' });
    await settle();
    await flow.signOut();
    revision.reject({ code: 'network_error', message: 'Sem conexão.' });
    await reopening;
    expect([flow.review.rectificationError, flow.review.rectificationLoading, flow.reviewOpen]).toEqual([null, null, false]);
  });
});
