import { describe, expect, it } from 'vitest';
import { invokeCommand } from '$lib/host/invoke';
import { deferred, settle } from '../../../test/deferred';
import { installFakeShell, Rejection } from '../../../test/fakeShell';
import { manualDraft } from '../../../test/manualDraft';
import { NETWORK_ERROR, sampleProfile, sessionView, UNAUTHORIZED_ERROR } from '../../../test/profiles';
import { sampleSchemaReply } from '../../../test/schemaReply';
import { shellForEachTest, startFlow, stopFlows } from '../../../test/shellPerTest';
import { answerSignedIn as answerWithProfile } from '../../../test/signedInShell';
import { AppFlow } from './appFlow.svelte';

const shell = shellForEachTest(installFakeShell);

function answerSignedIn(profile: unknown = sampleProfile()): void {
  answerWithProfile(shell, () => profile);
}

const started = startFlow;

function commands(): string[] {
  return shell.calls.map((call) => call.command);
}

describe('boot', () => {
  type Outcome = { phase: string; bootError?: string; secureStoreMessage?: string; sessionNotice?: string };
  const ok = (value: unknown) => () => value;
  const fail = (error: unknown) => () => new Rejection(error);

  it.each<[string, () => unknown, () => unknown, () => unknown, Outcome]>([
    [
      'a resumed session with both loads',
      ok({ status: 'authenticated', session: sessionView() }),
      ok(sampleProfile()),
      ok(sampleSchemaReply()),
      { phase: 'authenticated' },
    ],
    [
      'no stored session',
      ok({ status: 'loggedOut' }),
      ok(sampleProfile()),
      ok(sampleSchemaReply()),
      { phase: 'loggedOut' },
    ],
    [
      'an unavailable credential store',
      ok({ status: 'secureStoreUnavailable', message: 'O cofre de senhas do sistema não respondeu.' }),
      ok(sampleProfile()),
      ok(sampleSchemaReply()),
      { phase: 'loggedOut', secureStoreMessage: 'O cofre de senhas do sistema não respondeu.' },
    ],
    [
      '"authenticated" without a session',
      ok({ status: 'authenticated' }),
      ok(sampleProfile()),
      ok(sampleSchemaReply()),
      { phase: 'loggedOut' },
    ],
    [
      'a failed resume',
      fail(NETWORK_ERROR),
      ok(sampleProfile()),
      ok(sampleSchemaReply()),
      { phase: 'error', bootError: NETWORK_ERROR.message },
    ],
    [
      'a shell failure that is not a command error',
      fail('Command bootstrap_session not found'),
      ok(sampleProfile()),
      ok(sampleSchemaReply()),
      { phase: 'error', bootError: 'O aplicativo não conseguiu concluir esta ação.' },
    ],
    [
      'a refused session while loading the profile',
      ok({ status: 'authenticated', session: sessionView() }),
      fail(UNAUTHORIZED_ERROR),
      ok(sampleSchemaReply()),
      { phase: 'loggedOut', sessionNotice: UNAUTHORIZED_ERROR.message },
    ],
    [
      'a failed schema load',
      ok({ status: 'authenticated', session: sessionView() }),
      ok(sampleProfile()),
      fail(NETWORK_ERROR),
      { phase: 'error', bootError: NETWORK_ERROR.message },
    ],
    [
      'a profile reply that breaks its record',
      ok({ status: 'authenticated', session: sessionView() }),
      ok({ user: null }),
      ok(sampleSchemaReply()),
      {
        phase: 'error',
        bootError: 'O servidor devolveu uma resposta incompatível com esta versão do aplicativo.',
      },
    ],
  ])('%s', async (_label, bootstrap, me, schema, outcome) => {
    shell.answer('bootstrap_session', bootstrap);
    shell.answer('get_me', me);
    shell.answer('get_report_schema', schema);
    const flow = await started();
    expect({
      phase: flow.phase,
      bootError: flow.bootError ?? undefined,
      secureStoreMessage: flow.secureStoreMessage ?? undefined,
      sessionNotice: flow.sessionNotice ?? undefined,
    }).toEqual(outcome);
  });

  it('loads the profile and the schema at the same time', async () => {
    const me = deferred();
    shell.answer('bootstrap_session', () => ({ status: 'authenticated', session: sessionView() }));
    shell.answer('get_me', () => me.promise);
    shell.answer('get_report_schema', () => sampleSchemaReply('bundle'));
    const flow = await started();
    // What the host kept of a page before this one is read first: it may hold the consent.
    // The page's own copy is written after a pause on a real timer, so a slow run may see it.
    expect(commands().filter((command) => command !== 'keep_page_copy')).toEqual([
      'bootstrap_session',
      'watch_session_notices',
      'page_copy',
      'get_me',
      'get_report_schema',
    ]);
    expect(flow.screen).toBe('splash');
    me.resolve(sampleProfile());
    await settle();
    expect(flow.schemaSource).toBe('bundle');
    expect(flow.screen).toBe('consent');
  });

  it('retries from the error screen with a fresh resume', async () => {
    shell.answer('bootstrap_session', () => new Rejection(NETWORK_ERROR));
    const flow = await started();
    expect(flow.screen).toBe('error');
    answerSignedIn();
    const retry = flow.bootApplication();
    expect(flow.screen).toBe('splash');
    await retry;
    expect(flow.screen).toBe('consent');
    expect(flow.bootError).toBeNull();
  });

  it('shows the sign-in screen without calling anything outside the desktop shell', async () => {
    shell.uninstall();
    const flow = await started();
    expect(flow.phase).toBe('loggedOut');
    expect(shell.calls).toEqual([]);
  });
});

describe('gates', () => {
  it('asks for the consent first, then holds an incomplete profile back until it is saved', async () => {
    answerSignedIn(sampleProfile({ full_name: 'Ana' }));
    const flow = await started();
    expect(flow.screen).toBe('consent');
    flow.acceptConsent();
    expect(flow.screen).toBe('profileSetup');
    const held = flow.profile!;
    await flow.records.saveSignature(flow.lifetime, async () => ({
      ...held,
      user: { ...held.user, full_name: 'Ana Souza' },
    }));
    expect(flow.screen).toBe('shell');
  });
});

describe('signing out', () => {
  async function inShell(): Promise<AppFlow> {
    answerSignedIn();
    const flow = await started();
    flow.acceptConsent();
    await flow.navigateTo('patients');
    return flow;
  }

  it('drops everything of the user and asks for the consent again at the next sign-in', async () => {
    const flow = await inShell();
    shell.answer('logout', () => null);
    await flow.signOut();
    expect(flow).toMatchObject({
      phase: 'loggedOut',
      session: null,
      profile: null,
      schema: null,
      schemaSource: null,
      aiConsentGiven: false,
      sessionNotice: null,
      route: 'home',
    });

    flow.completeSignIn(sessionView() as never);
    expect(flow.screen).toBe('splash');
    await settle();
    expect(flow.screen).toBe('consent');
  });

  it('ends the session’s page state when the sign-out fails, shows why, and starts afresh on the retry', async () => {
    const flow = await inShell();
    await flow.navigateTo('newReport');
    flow.review.openNewReport(manualDraft());
    shell.answer('logout', () => new Rejection(NETWORK_ERROR));
    await flow.signOut();
    expect(flow).toMatchObject({
      phase: 'error',
      bootError: NETWORK_ERROR.message,
      session: null,
      profile: null,
      aiConsentGiven: false,
      route: 'home',
      signingOut: false,
    });
    expect(flow.reviewOpen).toBe(false);

    // "Tentar novamente" asks the host for the session anew: the consent again, and no review.
    await flow.bootApplication();
    await settle();
    expect(flow.screen).toBe('consent');
    expect(flow.reviewOpen).toBe(false);
  });

  it('asks before leaving a review whose report may be issued, and signs out only on a yes', async () => {
    const flow = await inShell();
    flow.review.openNewReport(manualDraft());
    flow.review.markEmission(flow.review.reviewLifetime, 'unknown');
    shell.answer('logout', () => null);
    const declined = flow.signOut();
    await settle();
    expect([flow.review.pendingLeave, flow.signingOut]).toEqual([{ kind: 'signOut' }, true]);
    flow.review.answerLeaving(false);
    await declined;
    expect([flow.phase, flow.reviewOpen, flow.signingOut]).toEqual(['authenticated', true, false]);
    expect(commands()).not.toContain('logout');

    const confirmed = flow.signOut();
    await settle();
    flow.review.answerLeaving(true);
    await confirmed;
    expect([flow.phase, flow.reviewOpen]).toEqual(['loggedOut', false]);
    expect(commands()).toContain('logout');
  });

  it('waits for a running emission before signing out', async () => {
    const flow = await inShell();
    flow.review.openNewReport(manualDraft());
    const lifetime = flow.review.reviewLifetime;
    flow.review.markEmission(lifetime, 'running');
    shell.answer('logout', () => null);
    const signingOut = flow.signOut();
    await settle();
    expect(commands()).not.toContain('logout');
    expect(flow.reviewOpen).toBe(true);
    flow.review.markEmission(lifetime, 'issued');
    await signingOut;
    expect(commands()).toContain('logout');
    expect(flow.phase).toBe('loggedOut');
  });

  it('leaves a refused sign-out to the refused-session hook, whose notice stays', async () => {
    const flow = await inShell();
    shell.answer('logout', () => new Rejection(UNAUTHORIZED_ERROR));
    await flow.signOut();
    expect(flow.phase).toBe('loggedOut');
    expect(flow.sessionNotice).toBe(UNAUTHORIZED_ERROR.message);
  });

  it('drops a workspace reload that answers after the sign-out', async () => {
    const flow = await inShell();
    const me = deferred();
    shell.answer('get_me', () => me.promise);
    const reload = flow.loadWorkspace();
    shell.answer('logout', () => null);
    await flow.signOut();
    me.resolve(sampleProfile());
    await reload;
    expect(flow.phase).toBe('loggedOut');
    expect(flow.profile).toBeNull();
  });
});

describe('a failed reload under the working screens', () => {
  it('keeps the shell and the open review, and says so until a retry succeeds', async () => {
    answerSignedIn();
    const flow = await started();
    flow.acceptConsent();
    await flow.navigateTo('newReport');
    flow.review.openNewReport(manualDraft());
    shell.answer('get_me', () => new Rejection(NETWORK_ERROR));
    await flow.loadWorkspace();
    expect([flow.phase, flow.screen, flow.reviewOpen]).toEqual(['authenticated', 'shell', true]);
    expect(flow.workspaceError).toBe(NETWORK_ERROR.message);
    expect(flow.profile).not.toBeNull();

    shell.answer('get_me', () => sampleProfile());
    await flow.loadWorkspace();
    expect([flow.workspaceError, flow.workspaceLoading, flow.reviewOpen]).toEqual([null, false, true]);
  });
});

describe('a refused session', () => {
  it('returns any screen to sign-in with the host’s message as a notice', async () => {
    answerSignedIn();
    const flow = await started();
    flow.acceptConsent();
    await flow.navigateTo('settings');
    shell.answer('search_patients', () => new Rejection(UNAUTHORIZED_ERROR));
    await expect(invokeCommand('search_patients', { query: 'ana' })).rejects.toEqual(UNAUTHORIZED_ERROR);
    expect(flow).toMatchObject({
      phase: 'loggedOut',
      route: 'home',
      aiConsentGiven: false,
      profile: null,
      sessionNotice: UNAUTHORIZED_ERROR.message,
    });
  });

  it('is left to the screen when nobody is signed in', async () => {
    shell.answer('bootstrap_session', () => ({ status: 'loggedOut' }));
    const flow = await started();
    shell.answer('request_sms_code', () => new Rejection(UNAUTHORIZED_ERROR));
    await expect(invokeCommand('request_sms_code', {} as never)).rejects.toEqual(UNAUTHORIZED_ERROR);
    expect(flow.sessionNotice).toBeNull();
  });

  it('stops reaching the app once it is unmounted', async () => {
    answerSignedIn();
    const flow = await started();
    stopFlows();
    shell.answer('get_me', () => new Rejection(UNAUTHORIZED_ERROR));
    await expect(invokeCommand('get_me')).rejects.toEqual(UNAUTHORIZED_ERROR);
    expect(flow.phase).toBe('authenticated');
  });
});

describe('catalogue retry', () => {
  async function onBundle(): Promise<AppFlow> {
    answerSignedIn();
    shell.answer('get_report_schema', () => sampleSchemaReply('bundle'));
    const flow = await started();
    flow.acceptConsent();
    return flow;
  }

  const openReview = (flow: AppFlow) => flow.review.openNewReport(manualDraft());

  type Expected = { source: string; version: string; heldBack: boolean; error: string | null };

  it.each<[string, boolean, () => unknown, Expected]>([
    [
      'the service still unreachable: the embedded catalogue stays',
      false,
      () => sampleSchemaReply('bundle', 'bundle-2'),
      { source: 'bundle', version: 'test-2026-01-01.1', heldBack: false, error: null },
    ],
    [
      'a newer catalogue with no review open is applied',
      false,
      () => sampleSchemaReply('network', 'net-2'),
      { source: 'network', version: 'net-2', heldBack: false, error: null },
    ],
    [
      'a newer catalogue during a review is held back',
      true,
      () => sampleSchemaReply('network', 'net-2'),
      { source: 'bundle', version: 'test-2026-01-01.1', heldBack: true, error: null },
    ],
    [
      'a failure is shown in the banner',
      false,
      () => new Rejection(NETWORK_ERROR),
      { source: 'bundle', version: 'test-2026-01-01.1', heldBack: false, error: NETWORK_ERROR.message },
    ],
  ])('%s', async (_label, reviewOpen, reply, expected) => {
    const flow = await onBundle();
    if (reviewOpen) openReview(flow);
    shell.answer('get_report_schema', reply);
    await flow.retryCatalogue();
    expect({
      source: flow.schemaSource,
      version: flow.schema?.schema_version,
      heldBack: flow.heldBack,
      error: flow.catalogueError,
    }).toEqual(expected);
    expect(flow.catalogueUpdating).toBe(false);
  });

  it('applies a held-back catalogue when the review closes', async () => {
    const flow = await onBundle();
    openReview(flow);
    shell.answer('get_report_schema', () => sampleSchemaReply('network', 'net-2'));
    await flow.retryCatalogue();
    await flow.retryCatalogue(); // refused while a catalogue is held back
    expect(commands().filter((command) => command === 'get_report_schema')).toHaveLength(2);
    await flow.review.resetReview();
    expect(flow.schema?.schema_version).toBe('net-2');
    expect(flow.schemaSource).toBe('network');
    expect(flow.heldBack).toBe(false);
  });

  it('is not left updating by a session renewed while it was out', async () => {
    const flow = await onBundle();
    shell.answer('get_report_schema', () => deferred().promise);
    void flow.retryCatalogue();
    expect(flow.catalogueUpdating).toBe(true);
    shell.answer('get_report_schema', () => sampleSchemaReply('bundle'));
    flow.completeSignIn(sessionView() as never);
    await settle();
    expect([flow.schemaSource, flow.catalogueUpdating]).toEqual(['bundle', false]);
    shell.answer('get_report_schema', () => sampleSchemaReply('network', 'net-2'));
    await flow.retryCatalogue();
    expect(flow.schemaSource).toBe('network');
  });

  it('runs one retry at a time', async () => {
    const flow = await onBundle();
    const reply = deferred();
    shell.answer('get_report_schema', () => reply.promise);
    const first = flow.retryCatalogue();
    void flow.retryCatalogue();
    expect(flow.catalogueUpdating).toBe(true);
    reply.resolve(sampleSchemaReply('network', 'net-2'));
    await first;
    expect(commands().filter((command) => command === 'get_report_schema')).toHaveLength(2);
  });
});

describe('the reload after an issued report', () => {
  it.each<[string, 'network' | 'bundle', { version: string; heldBack: boolean }]>([
    [
      'holds a newer catalogue back for a review opened meanwhile',
      'network',
      { version: 'net-2', heldBack: true },
    ],
    [
      'keeps the catalogue in use when only the embedded one came',
      'bundle',
      { version: 'net-1', heldBack: false },
    ],
  ])('%s', async (_label, source, expected) => {
    answerSignedIn();
    shell.answer('get_report_schema', () => sampleSchemaReply('network', 'net-1'));
    const flow = await started();
    flow.acceptConsent();
    flow.review.openNewReport(manualDraft());
    flow.review.markEmission(flow.review.reviewLifetime, 'issued');
    const reply = deferred();
    shell.answer('get_report_schema', () => reply.promise);
    const finishing = flow.review.leaveIssued();
    await settle();
    // The physician starts the next report before the reload is in.
    flow.review.openNewReport(manualDraft());
    const seeded = flow.schema;
    reply.resolve(sampleSchemaReply(source, source === 'network' ? 'net-2' : 'bundle-2'));
    await finishing;
    expect({ schema: flow.schema, source: flow.schemaSource, heldBack: flow.heldBack }).toEqual({
      schema: seeded,
      source: 'network',
      heldBack: expected.heldBack,
    });

    await flow.review.resetReview();
    expect(flow.schema?.schema_version).toBe(expected.version);
  });
});
