import { keepPageCopy, readPageCopy } from '$lib/host/commands/pageCopy';
import { getReportSchema } from '$lib/host/commands/schema';
import { getMe } from '$lib/host/commands/profile';
import { watchSessionNotices } from '$lib/host/commands/sessionNotices';
import { bootstrapSession, logout } from '$lib/host/commands/signIn';
import { commandErrorMessage, isCommandError, UNAUTHORIZED, type CommandError } from '$lib/host/errors';
import type { PageCopyReply } from '$lib/host/records/pageCopy';
import type { MeProfile } from '$lib/host/records/profile';
import type { SignIn } from '$lib/host/records/signIn';
import { lastCallNumber, setUnauthorizedHandler } from '$lib/host/unauthorized';
import { Latest, Lifetime } from '$lib/lifetime';
import { AccountRecords } from '$lib/records';
import { ReviewKeeper } from '$lib/shell/review/reviewKeeper.svelte';
import type { ReportSchemaDocument } from '$lib/schema/document';
import type { Route } from '$lib/shell/routes';
import {
  PAGE_COPY_VERSION,
  readPageCopy as readCopy,
  restartNotice,
  writePageCopy,
} from '../reload/pageCopy';
import { PageCopyWriter } from '../reload/pageCopyWriter';
import { needsProfileSetup } from './profileGate';

export type Phase = 'booting' | 'loggedOut' | 'error' | 'authenticated';
export type Screen = 'splash' | 'login' | 'error' | 'consent' | 'profileSetup' | 'shell';
export type SchemaSource = 'network' | 'bundle';

// The host always explains an unavailable store; this only keeps the form locked if it does not.
const SECURE_STORE_FALLBACK = 'O armazenamento seguro do sistema não está disponível. Reinicie o Quillora.';

/** Told at the next sign-in of a physician whose refused session closed a review mid-emission. */
export const EMISSION_MAY_BE_ISSUED_NOTICE =
  'A sessão anterior terminou antes de a emissão de um laudo se confirmar: ele pode ter sido emitido e cobrado. O “Histórico” mostra se foi.';

/** What the flow asks of the host. */
export interface AppFlowServices {
  bootstrapSession: typeof bootstrapSession;
  getMe: typeof getMe;
  getReportSchema: typeof getReportSchema;
  logout: typeof logout;
  watchSessionNotices: typeof watchSessionNotices;
  /** The host's memory of the page before this one (none in tests that leave it out). */
  readPageCopy?: () => Promise<PageCopyReply>;
  keepPageCopy?: (copy: string | null) => Promise<unknown>;
}

const HOST_SERVICES: AppFlowServices = {
  bootstrapSession,
  getMe,
  getReportSchema,
  logout,
  watchSessionNotices,
  readPageCopy,
  keepPageCopy,
};

function isUnauthorized(failure: unknown): boolean {
  return isCommandError(failure) && failure.code === UNAUTHORIZED;
}

/** Sets a flag for exactly as long as `request` lives, however it ends (a newer request, the session's end). */
function flagWhileAlive(request: Lifetime, set: (on: boolean) => void): void {
  set(true);
  request.onEnd(() => set(false));
}

/**
 * What the page shows before and around the working screens: boot, sign-in,
 * consent, the profile gate and the shell's own state. Everything lives in
 * memory, so every start asks the host for the session again.
 */
export class AppFlow {
  phase = $state<Phase>('booting');
  session = $state.raw<SignIn | null>(null);
  schema = $state.raw<ReportSchemaDocument | null>(null);
  schemaSource = $state<SchemaSource | null>(null);
  aiConsentGiven = $state(false);
  bootError = $state<string | null>(null);
  secureStoreMessage = $state<string | null>(null);
  sessionNotice = $state<string | null>(null);
  route = $state<Route>('home');
  signingOut = $state(false);
  /** A report of the previous session may have been issued and charged (`EMISSION_MAY_BE_ISSUED_NOTICE`). */
  emissionNotice = $state<string | null>(null);
  /** The host's word about the signed-in session (a keyring that could not keep it), told once. */
  hostSessionNotice = $state<string | null>(null);
  /** The page was loaded again after its web process ended (`restartNotice`). */
  restartNotice = $state<string | null>(null);

  /** A reload of the profile and the catalogue under the working screens failed; they stay. */
  workspaceError = $state<string | null>(null);
  workspaceLoading = $state(false);

  catalogueUpdating = $state(false);
  heldBack = $state(false);
  heldBackSchema = $state.raw<ReportSchemaDocument | null>(null);
  catalogueError = $state<string | null>(null);

  /** The one open review, its hand-over of staged files and the reopening of issued reports. */
  readonly review = new ReviewKeeper({
    schema: () => this.schema,
    records: () => this.#records,
    navigate: (route, before) => this.#go(route, before),
    // Every reset ends the review, so a schema held back for it takes its place.
    applyHeldBackSchema: () => {
      if (this.heldBack && this.heldBackSchema !== null) {
        this.schema = this.heldBackSchema;
        this.schemaSource = 'network';
      }
      this.heldBackSchema = null;
      this.heldBack = false;
    },
    loadWorkspace: () => this.loadWorkspace(),
    session: () => this.#session,
    keptChanged: (urgent) => (urgent ? void this.#copy.flush() : this.#copy.changed()),
    keepNow: () => this.#copy.flush(),
  });

  // Replaced whenever the signed-in state is, so that answers meant for the previous one
  // (a reload, a catalogue retry, a sign-out, a screen's or the review's) are dropped.
  #session = new Lifetime();
  // The profile and the account records the screens share, replaced with the session.
  #records = $state.raw(new AccountRecords(this.#session));
  // The first host call of the signed-in session: a refusal of an earlier call is not its own.
  #sessionFirstCall = 0;
  /**
   * The physician whose refused session closed a review whose emission ran or had an unknown
   * outcome, until that physician signs in again. In the page's memory only, for the process's life.
   */
  #unconfirmedEmissionOf: string | null = null;
  readonly #workspace = new Latest(() => this.#session);
  readonly #catalogue = new Latest(() => this.#session);
  readonly #navigation = new Latest(() => this.#session);
  readonly #services: AppFlowServices;
  /** The page's copy in the host's memory, for a page loaded again (`reload/pageCopy.ts`). */
  readonly #copy: PageCopyWriter;

  constructor(services: AppFlowServices = HOST_SERVICES) {
    this.#services = services;
    this.#copy = new PageCopyWriter(
      () => this.#pageCopy(),
      (copy) => services.keepPageCopy?.(copy),
    );
  }

  /** The copy as it is now: none outside a signed-in session, so a sign-out drops it. */
  #pageCopy(): string | null {
    const session = this.session;
    if (this.phase !== 'authenticated' || session === null) return null;
    return writePageCopy({
      version: PAGE_COPY_VERSION,
      userID: session.user.id,
      route: this.route,
      consent: this.aiConsentGiven,
      review: this.review.keptReview(),
    });
  }

  /** The page before this one ended under the window: why, and where it stood, once. */
  async #takeUpPageCopy(session: Lifetime, userID: string | null): Promise<void> {
    let reply: PageCopyReply | null;
    try {
      reply = await session.answer(this.#services.readPageCopy?.() ?? Promise.resolve(null));
    } catch {
      return;
    }
    if (reply === null) return;
    const copy = userID === null ? null : readCopy(reply.copy, userID);
    if (copy !== null) {
      this.aiConsentGiven = copy.consent;
      this.route = copy.route;
      if (copy.review !== null) this.review.reopenKept(copy.review);
    }
    if (reply.restart !== null) {
      const notice = restartNotice(reply.restart, copy?.review != null);
      if (userID === null) this.sessionNotice = notice;
      else this.restartNotice = notice;
    }
  }

  dismissRestartNotice(): void {
    this.restartNotice = null;
  }

  get screen(): Screen {
    if (this.phase === 'booting') return 'splash';
    if (this.phase === 'loggedOut') return 'login';
    if (this.phase === 'error') return 'error';
    const profile = this.profile;
    if (profile === null) return 'splash';
    if (!this.aiConsentGiven) return 'consent';
    if (needsProfileSetup(profile)) return 'profileSetup';
    return 'shell';
  }

  /** The signed-in physician's profile, as the session's records hold it; none before it loaded. */
  get profile(): MeProfile | null {
    return this.#records.profile;
  }

  /** The session's profile and account records, where every answer about them is applied. */
  get records(): AccountRecords {
    return this.#records;
  }

  get reviewOpen(): boolean {
    return this.review.reviewOpen;
  }

  /** The signed-in session's lifetime, inside which the shell's screens and the review live. */
  get lifetime(): Lifetime {
    return this.#session;
  }

  /**
   * Ends the session's lifetime, and with it every answer still awaited for it and the review
   * living in it; the consent belongs to the session too, so a new one asks for it again.
   */
  #renewSession(): Lifetime {
    this.#session.end();
    this.#session = new Lifetime();
    // The service may still take a change of the clinics the last session left out.
    this.#records = new AccountRecords(this.#session, this.#records);
    this.signingOut = false;
    this.aiConsentGiven = false;
    return this.#session;
  }

  /** Registers the refused-session hook and boots; the returned function undoes both. */
  start(): () => void {
    const unregister = setUnauthorizedHandler((error, callNumber) =>
      this.dropRefusedSession(error, callNumber),
    );
    void this.bootApplication();
    // Stopped, the flow keeps what it shows, and no answer applies any more.
    return () => {
      unregister();
      this.#session.end();
    };
  }

  bootApplication(): Promise<void> {
    const session = this.#renewSession();
    this.phase = 'booting';
    this.bootError = null;
    return session.run(async () => {
      let result;
      try {
        result = await session.answer(this.#services.bootstrapSession());
      } catch (failure) {
        this.bootError = commandErrorMessage(failure);
        this.phase = 'error';
        return;
      }
      if (result.status === 'authenticated' && result.session !== undefined) {
        this.#sessionFirstCall = lastCallNumber() + 1;
        this.#signedIn(result.session);
        await this.#takeUpPageCopy(session, result.session.user.id);
        await this.loadWorkspace();
        return;
      }
      await this.#takeUpPageCopy(session, null);
      this.secureStoreMessage =
        result.status === 'secureStoreUnavailable' ? result.message || SECURE_STORE_FALLBACK : null;
      this.phase = 'loggedOut';
    });
  }

  /** Loads the profile and the report schema together; both must arrive. */
  loadWorkspace(): Promise<void> {
    const request = this.#workspace.begin();
    flagWhileAlive(request, (on) => (this.workspaceLoading = on));
    this.bootError = null;
    return request.run(async () => {
      await this.#loadWorkspace(request);
      request.end();
    });
  }

  async #loadWorkspace(request: Lifetime): Promise<void> {
    const services = this.#services;
    const records = this.#records;
    const read = records.read();
    const [me, schema] = await request.answer(
      Promise.allSettled([services.getMe(), services.getReportSchema()]),
    );
    if (me.status === 'fulfilled' && schema.status === 'fulfilled') {
      records.profileRead(read, me.value);
      const reply = schema.value;
      // A review reopened after its page ended has no schema yet: it takes this one.
      if (!this.reviewOpen || this.schema === null) {
        this.schema = reply.schema;
        this.schemaSource = reply.source;
        this.heldBackSchema = null;
        this.heldBack = false;
      } else if (reply.source === 'network') {
        // A review opened while the reload was out keeps the schema it was seeded with.
        this.heldBackSchema = reply.schema;
        this.heldBack = true;
      }
      this.catalogueError = null;
      this.workspaceError = null;
      this.phase = 'authenticated';
      this.#copy.changed();
      return;
    }
    const failures = [me, schema].flatMap((outcome) =>
      outcome.status === 'rejected' ? [outcome.reason] : [],
    );
    // The refused-session hook has already taken the user back to sign-in.
    if (failures.some(isUnauthorized)) return;
    const message = commandErrorMessage(failures[0]);
    // A reload under the working screens (after an issued report) leaves them, and any review
    // open on them, where they are: the profile and catalogue shown stay until a retry succeeds.
    if (this.phase === 'authenticated' && this.profile !== null) {
      this.workspaceError = message;
      return;
    }
    this.bootError = message;
    this.phase = 'error';
  }

  /** The sign-in screen verified a code. */
  completeSignIn(session: SignIn): void {
    this.#renewSession();
    this.#sessionFirstCall = lastCallNumber() + 1;
    this.#signedIn(session);
    this.secureStoreMessage = null;
    this.sessionNotice = null;
    this.phase = 'booting';
    void this.loadWorkspace();
  }

  #signedIn(session: SignIn): void {
    this.session = session;
    this.hostSessionNotice = null;
    const notices = this.#services.watchSessionNotices((message) => {
      this.hostSessionNotice = message;
    });
    if (notices !== null) this.#session.onEnd(() => notices.close());
    const told = this.#unconfirmedEmissionOf !== null && this.#unconfirmedEmissionOf === session.user.id;
    this.emissionNotice = told ? EMISSION_MAY_BE_ISSUED_NOTICE : null;
    if (told) this.#unconfirmedEmissionOf = null;
  }

  dismissEmissionNotice(): void {
    this.emissionNotice = null;
  }

  dismissHostSessionNotice(): void {
    this.hostSessionNotice = null;
  }

  signOut(): Promise<void> {
    if (this.signingOut) return Promise.resolve();
    this.signingOut = true;
    const session = this.#session;
    // A refused session meanwhile ends this one: it has signed out already and left its notice.
    return session.run(async () => {
      // A running emission is waited for; a review whose report may be issued asks first.
      if (!(await session.answer(this.review.leaveReview({ kind: 'signOut' })))) {
        this.signingOut = false;
        return;
      }
      let failure: unknown = null;
      try {
        await session.answer(this.#services.logout());
      } catch (caught) {
        failure = caught;
      }
      this.signingOut = false;
      if (failure !== null && isUnauthorized(failure)) return;
      // Whatever the host answered, nothing of this session stays in the page: the error
      // screen's retry asks the host for the session anew.
      const discards = this.#endSignedInState();
      if (failure !== null) {
        this.bootError = commandErrorMessage(failure);
        this.phase = 'error';
      }
      await discards;
    });
  }

  /** Leaves nothing of the signed-in user behind; also after a deleted account. */
  clearSignedInState(): Promise<void> {
    return this.#endSignedInState();
  }

  /**
   * The review and the workspace go at once, so that nothing new can be opened while the
   * staged files they held are being discarded (the returned promise).
   */
  #endSignedInState(): Promise<void> {
    this.#renewSession();
    const discards = this.review.resetReview();
    this.aiConsentGiven = false;
    this.#dropWorkspace();
    this.sessionNotice = null;
    this.emissionNotice = null;
    this.hostSessionNotice = null;
    this.route = 'home';
    this.phase = 'loggedOut';
    this.restartNotice = null;
    // Nothing of the session stays in the host's memory either.
    this.#copy.flush();
    return discards;
  }

  /**
   * The bridge's hook for an "unauthorized" answer; without a session the
   * screen shows the error itself, and a refusal of a call sent before this
   * session began is not this session's.
   */
  dropRefusedSession(error: CommandError, callNumber: number = Number.POSITIVE_INFINITY): void {
    if (this.session === null || callNumber < this.#sessionFirstCall) return;
    // The emission's answer goes with the session: the physician learns of it at the next sign-in.
    const standing = this.review.reviewOpen ? this.review.reviewEmission : 'none';
    if (standing === 'running' || standing === 'unknown') this.#unconfirmedEmissionOf = this.session.user.id;
    this.emissionNotice = null;
    this.hostSessionNotice = null;
    this.#renewSession();
    void this.review.resetReview();
    this.#dropWorkspace();
    this.route = 'home';
    this.aiConsentGiven = false;
    this.sessionNotice = error.message;
    this.phase = 'loggedOut';
    this.restartNotice = null;
    this.#copy.flush();
  }

  acceptConsent(): void {
    this.aiConsentGiven = true;
    this.#copy.changed();
  }

  /** The open review stays behind the consent screen, but a check in flight sends nothing more. */
  revokeConsent(): void {
    this.review.endCheck();
    this.aiConsentGiven = false;
    this.#copy.changed();
  }

  /** Leaving the new report without an open review discards the files it was handed back. */
  navigateTo(target: Route): Promise<void> {
    return this.review.navigate(target);
  }

  /** Shows `target` at once, ending any navigation still waiting. */
  showRoute(target: Route): void {
    void this.#go(target);
  }

  /**
   * The one way the route changes: the latest request wins over any still waiting for its
   * `before` step, and a sign-out or a refused session (which end the session) over all.
   */
  #go(target: Route, before?: () => Promise<unknown>): Promise<void> {
    const request = this.#navigation.begin();
    if (before === undefined) {
      this.route = target;
      this.#copy.changed();
      request.end();
      return Promise.resolve();
    }
    return request.run(async () => {
      await request.answer(before());
      this.route = target;
      this.#copy.changed();
      request.end();
    });
  }

  retryCatalogue(): Promise<void> {
    if (this.catalogueUpdating || this.heldBack) return Promise.resolve();
    const request = this.#catalogue.begin();
    flagWhileAlive(request, (on) => (this.catalogueUpdating = on));
    this.catalogueError = null;
    return request.run(async () => {
      await this.#retryCatalogue(request);
      request.end();
    });
  }

  async #retryCatalogue(request: Lifetime): Promise<void> {
    try {
      const reply = await request.answer(this.#services.getReportSchema());
      if (reply.source === 'bundle') {
        this.heldBack = false;
        this.heldBackSchema = null;
      } else if (this.reviewOpen) {
        // The open review keeps the schema it was seeded with.
        this.heldBackSchema = reply.schema;
        this.heldBack = true;
      } else {
        this.schema = reply.schema;
        this.schemaSource = 'network';
        this.heldBack = false;
        this.heldBackSchema = null;
      }
    } catch (failure) {
      this.catalogueError = commandErrorMessage(failure);
    }
  }

  #dropWorkspace(): void {
    this.session = null;
    this.schema = null;
    this.schemaSource = null;
    this.heldBackSchema = null;
    this.heldBack = false;
    this.catalogueError = null;
    this.workspaceError = null;
  }
}
