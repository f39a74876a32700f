import { beforeEach, describe, expect, it } from 'vitest';
import { invokeCommand } from '$lib/host/invoke';
import { StagedFileView } from '$lib/host/records/files';
import { MeProfile } from '$lib/host/records/profile';
import { deferred, settle } from '../../../test/deferred';
import { Rejection } from '../../../test/fakeShell';
import { manualDraft } from '../../../test/manualDraft';
import { sampleProfile, sessionView, UNAUTHORIZED_ERROR } from '../../../test/profiles';
import { FILE_A, FILE_B, stagedExamFiles } from '../../../test/reviewReplies';
import { shellForEachTest, startFlow } from '../../../test/shellPerTest';
import { AppFlow } from '../flow/appFlow.svelte';

const shell = shellForEachTest();

beforeEach(() => {
  shell.answer('discard_worksheet_file', () => null);
  shell.answer('logout', () => null);
});

const FILES = StagedFileView.array().parse(stagedExamFiles());

const draft = (initialStyleGuide?: string) => manualDraft('tireoide', initialStyleGuide);

/** Signed in and past the gates, on the new report. */
async function onNewReport(): Promise<AppFlow> {
  const flow = await startFlow();
  flow.acceptConsent();
  await flow.navigateTo('newReport');
  return flow;
}

/** A review open on the new report whose reading staged FILES. */
async function reviewWithFiles(): Promise<AppFlow> {
  const flow = await onNewReport();
  flow.review.openNewReport(draft());
  flow.review.keepAttachments(FILES);
  return flow;
}

const discarded = () =>
  shell.calls.filter((call) => call.command === 'discard_worksheet_file').map((call) => call.args.id);

describe('hand-over between the new report and its review', () => {
  it('seeds a document review from the chosen kind with the physician’s style guide', async () => {
    const flow = await onNewReport();
    flow.review.openNewReport(draft('Guia do Dr.'));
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

    await flow.review.goBack();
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
    flow.review.markEmission(flow.review.reviewLifetime, 'issued');
    await flow.review.leaveIssued();
    await settle();
    expect([flow.route, flow.reviewOpen, loads() - before]).toEqual(['home', false, 1]);
    expect(discarded()).toEqual([FILE_A, FILE_B]);
  });

  it('shows the balance the review reports at once, in the shell’s profile', async () => {
    const flow = await reviewWithFiles();
    const me = deferred();
    shell.answer('get_me', () => me.promise);
    const pending = flow.review.reloadProfile(6000);
    expect(flow.profile?.account.balance_cents).toBe(6000);
    me.resolve(sampleProfile());
    await pending;
    expect(flow.profile?.account.balance_cents).toBe(12000);
  });
});

describe('answers of an earlier session', () => {
  const NEXT_PROFILE = () =>
    sampleProfile({ full_name: 'Beatriz Lima' }, { account: { next_report_cents: 700 } });

  /** Signs out and in again while `during` holds host calls of the first session open. */
  async function nextSession(flow: AppFlow): Promise<void> {
    await flow.signOut();
    shell.answer('get_me', () => NEXT_PROFILE());
    flow.completeSignIn(sessionView('Beatriz Lima') as never);
    await settle();
    flow.acceptConsent();
  }

  it('drop a profile reload and a preferences save of the previous session', async () => {
    const flow = await reviewWithFiles();
    const me = deferred();
    const saved = deferred();
    shell.answer('get_me', () => me.promise);
    shell.answer('update_reference_preferences', () => saved.promise);
    const balance = flow.review.reloadProfile(null);
    const reference = flow.review.saveReference('crl', 'intergrowth2014').catch(() => undefined);
    await nextSession(flow);

    me.resolve(sampleProfile({ full_name: 'Ana Beatriz Souza' }));
    saved.resolve({ preferences: { crl: 'intergrowth2014' } });
    await Promise.all([balance, reference]);
    expect(flow.profile?.user.full_name).toBe('Beatriz Lima');
    expect(flow.profile?.reference_preferences).toEqual({});

    // The next physician's change builds on her own preferences, not on those still asked for before.
    shell.answer('update_reference_preferences', (args) => args.input);
    await flow.review.saveReference('biometry', 'who2017');
    const sent = shell.calls
      .filter((call) => call.command === 'update_reference_preferences')
      .map((call) => (call.args.input as { preferences: unknown }).preferences);
    expect(sent).toEqual([{ crl: 'intergrowth2014' }, { biometry: 'who2017' }]);
  });

  it('leave the new session signed in when a call of the previous one is refused', async () => {
    const flow = await reviewWithFiles();
    const search = deferred();
    shell.answer('search_patients', () => search.promise);
    const searching = invokeCommand('search_patients', { query: 'ana' }).catch(() => undefined);
    await nextSession(flow);

    search.reject(UNAUTHORIZED_ERROR);
    await searching;
    expect({ phase: flow.phase, notice: flow.sessionNotice, name: flow.profile?.user.full_name }).toEqual({
      phase: 'authenticated',
      notice: null,
      name: 'Beatriz Lima',
    });

    // A refusal within the new session still signs it out.
    shell.answer('search_patients', () => new Rejection(UNAUTHORIZED_ERROR));
    await invokeCommand('search_patients', { query: 'ana' }).catch(() => undefined);
    expect(flow.phase).toBe('loggedOut');
  });

  it('never put another physician’s profile in place of the one shown', async () => {
    const flow = await onNewReport();
    const shown = flow.profile;
    const other = {
      ...sampleProfile(),
      user: { ...sampleProfile().user, id: '6fa459ea-ee8a-4ca4-894e-db77e160355e' },
    };
    flow.records.profileRead(flow.records.read(), MeProfile.parse(other));
    await flow.records.saveProfile(flow.lifetime, async () => MeProfile.parse(other));
    expect(flow.profile).toBe(shown);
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

  it.each(
    waysOut.flatMap(([name, leave]) => [true, false].map((wentBack) => [name, wentBack, leave] as const)),
  )('%s (review went back: %s)', async (_name, wentBack, leave) => {
    const flow = await reviewWithFiles();
    if (wentBack) await flow.review.goBack();
    await leave(flow);
    await settle();
    expect(discarded()).toEqual([FILE_A, FILE_B]);
    expect({
      phase: flow.phase,
      route: flow.route,
      open: flow.reviewOpen,
      draft: flow.review.newReportDraft,
    }).toEqual({
      phase: 'loggedOut',
      route: 'home',
      open: false,
      draft: null,
    });
  });

  it('takes the shell away before the files are discarded, so that nothing new is opened meanwhile', async () => {
    const flow = await reviewWithFiles();
    const discard = deferred();
    shell.answer('discard_worksheet_file', () => discard.promise);
    const signingOut = flow.signOut();
    await settle();
    expect(discarded()).toEqual([FILE_A, FILE_B]);
    expect([flow.screen, flow.reviewOpen]).toEqual(['login', false]);
    // A click that was on its way when the sign-out began.
    flow.review.openNewReport(draft());
    discard.resolve(null);
    await signingOut;
    expect([flow.screen, flow.reviewOpen, flow.review.newReportDraft]).toEqual(['login', false, null]);

    flow.completeSignIn(sessionView() as never);
    await settle();
    flow.acceptConsent();
    expect(flow.reviewOpen).toBe(false);
  });

  it('drops a reopening that answers after the sign-out', async () => {
    const flow = await reviewWithFiles();
    flow.review.markEmission(flow.review.reviewLifetime, 'issued');
    const revision = deferred();
    shell.answer('get_report_revision', () => revision.promise);
    const reopening = flow.review.reopenForRectification({ id: FILE_A, report_kind: 'tireoide' });
    await settle();
    await flow.signOut();
    revision.reject({ code: 'network_error', message: 'Sem conexão.' });
    await reopening;
    expect([flow.review.rectificationError, flow.review.rectificationLoading, flow.reviewOpen]).toEqual([
      null,
      null,
      false,
    ]);
  });
});
