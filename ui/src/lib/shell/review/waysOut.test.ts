// Every way out of an open review at every moment of the road to its emission: the results
// waited for, the patient resolved, the service's check, the emission running and what it
// answers, an outcome left unknown. The review is wired to the application flow as the shell
// wires it, its host calls answered by the test; what counts is what is sent after the
// physician turned away, and where the physician is left.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deleteAccount } from '$lib/host/commands/signIn';
import { ReviewFlow } from '$lib/review/screen/reviewFlow.svelte';
import { AppFlow, EMISSION_MAY_BE_ISSUED_NOTICE } from '$lib/shell/flow/appFlow.svelte';
import compiledSchemaText from '../../../../public/report-schema.json?raw';
import { MARIA } from '../../../test/compiledSchema';
import { deferred, settle } from '../../../test/deferred';
import { installFakeShell, Rejection, type FakeShell } from '../../../test/fakeShell';
import { manualDraft } from '../../../test/manualDraft';
import { clinicRecord, sampleProfile, sessionView, UNAUTHORIZED_ERROR } from '../../../test/profiles';
import { issuedReport } from '../../../test/reviewReplies';
import { fakeServices, ready, validation, type FakeReviewServices } from '../../../test/sessionHarness';

const KIND = 'abdome_superior';
const ISSUED_ID = '9b2f6c1e-1a2b-4c3d-8e4f-a1b2c3d4e5f6';
const OTHER = { id: '1b4e28ba-2fa1-41d2-883f-0016d3cca427', report_kind: KIND };
const REFUSED = { code: 'insufficient_credits', message: 'Saldo insuficiente.', status: 402 };
const UNCONFIRMED = { code: 'service_unavailable', message: 'Serviço indisponível.', status: 503 };

type Review = 'written new report' | 'written rectification' | 'form rectification';
type Moment = 'waiting for results' | 'resolving the patient' | 'service checking' | 'emitting' | 'unknown';
type Answer = 'issued' | 'refused' | 'unknown';
type Way =
  'Voltar' | 'rectifying another' | 'sign-out' | 'revoked consent' | 'account deletion' | 'refused session';

let shell: FakeShell;
const flows: Array<() => void> = [];
beforeEach(() => {
  vi.useFakeTimers();
  shell = installFakeShell();
  shell.answer('bootstrap_session', () => ({ status: 'authenticated', session: sessionView() }));
  shell.answer('get_me', () => sampleProfile());
  shell.answer('get_report_schema', () => ({ schema: JSON.parse(compiledSchemaText), source: 'network' }));
  shell.answer('discard_worksheet_file', () => null);
  shell.answer('discard_pdf', () => null);
});
afterEach(() => {
  for (const stop of flows.splice(0)) stop();
  shell.uninstall();
  vi.useRealTimers();
});

function revision(written: boolean) {
  return {
    report_id: ISSUED_ID,
    report_kind: KIND,
    patient: MARIA,
    context: { report_kind: KIND, ...(written ? { document_body: 'Fígado normal.' } : {}) },
    extracted: { hepatometria_d_mm: 140 },
    conclusion_override: 'Fígado normal.',
    clinic: null,
  };
}

const sent = (command: string) => shell.calls.filter((call) => call.command === command).length;

/** Lets a recalculation run and answers it and the requirement check that follows it. */
async function calculated(fakes: FakeReviewServices): Promise<void> {
  await vi.advanceTimersByTimeAsync(500);
  const checks = fakes.validate.calls.length;
  fakes.recalculate.last().resolve(ready());
  await settle();
  if (fakes.validate.calls.length > checks) fakes.validate.last().resolve(validation(false));
  await settle();
}

/** The signed-in shell with the review open, mounted as the shell mounts it, ready to continue. */
async function openReview(kind: Review) {
  const flow = new AppFlow();
  flows.push(flow.start());
  for (let turn = 0; turn < 20 && flow.screen !== 'consent'; turn += 1) await settle();
  flow.acceptConsent();
  if (kind === 'written new report') flow.review.openNewReport(manualDraft(KIND));
  else {
    shell.answer('get_report_revision', () => revision(kind === 'written rectification'));
    await flow.review.reopenForRectification({ id: ISSUED_ID, report_kind: KIND });
  }
  // Another report reopened from here stays loading, so that where the physician is left shows.
  shell.answer('get_report_revision', () => new Promise(() => undefined));
  await flow.navigateTo('newReport');
  const open = flow.review.openReview!;
  const { fakes, services } = fakeServices();
  let emissions = 0;
  const review = new ReviewFlow({
    seed: open.seed,
    schema: flow.schema!,
    services,
    lifetime: open.lifetime,
    nextEmissionID: () => `emission-${++emissions}`,
    onback: () => void flow.review.goBack(),
    onbalance: () => undefined,
    onemission: (standing) => flow.review.markEmission(open.lifetime, standing),
    oncheck: (check) => flow.review.markCheck(open.lifetime, check),
    onreference: () => undefined,
    onattachments: () => undefined,
    focusElement: async () => undefined,
    focusOnActivation: async () => undefined,
  });
  // The screen goes with the review's lifetime, as the shell's keyed block unmounts it.
  open.lifetime.onEnd(() => review.dispose());
  review.start();
  await calculated(fakes);
  if (kind === 'written new report') {
    const clinic = clinicRecord();
    review.applyClinics([clinic]);
    review.chooseClinic(clinic.id);
    review.typeName('Maria José Souza');
    review.typeBirthDate('01051990');
    review.editConclusion('Fígado de dimensões normais.');
    await calculated(fakes);
  } else {
    review.setRectificationKind('correcao');
    // A written rectification shows its patient step first.
    if (kind === 'written rectification') await review.continueReview();
  }
  return { flow, review, fakes };
}

type Opened = Awaited<ReturnType<typeof openReview>>;

/** Brings the review to the moment; the continuing (if any) is left running. */
async function reach({ review, fakes }: Opened, moment: Moment): Promise<void> {
  if (moment === 'waiting for results') review.editClinical('hepatometria_d_mm', 150);
  if (moment === 'unknown') {
    await reach({ review, fakes } as Opened, 'emitting');
    fakes.generate.last().reject(UNCONFIRMED);
    await settle();
    expect(review.emissionStanding).toBe('unknown');
    return;
  }
  void review.continueReview();
  await settle();
  if (moment === 'waiting for results') {
    expect(review.checking).toBe(true);
    return;
  }
  if (review.session.resolvesPatientInline()) {
    if (moment === 'resolving the patient') return;
    fakes.resolvePatient.last().resolve({ patient: MARIA, extraction_proof: null });
    await settle();
  }
  if (moment === 'service checking') return;
  fakes.validate.last().resolve(validation(true));
  await settle();
  if (!review.isDocumentReview) void review.emit();
  await settle();
  expect(review.emissionStanding).toBe('running');
}

/** Answers whatever the review still waits for: the results, the patient, the check, the emission. */
async function answerLate({ fakes }: Opened, moment: Moment, answer: Answer): Promise<void> {
  if (moment === 'waiting for results') await calculated(fakes);
  if (moment === 'resolving the patient')
    fakes.resolvePatient.last().resolve({ patient: MARIA, extraction_proof: null });
  if (moment === 'service checking') fakes.validate.last().resolve(validation(true));
  if (moment === 'emitting') {
    if (answer === 'issued') fakes.generate.last().resolve(issuedReport());
    else fakes.generate.last().reject(answer === 'refused' ? REFUSED : UNCONFIRMED);
  }
  await settle();
}

interface Left {
  /** Emissions sent in all. */
  emissions: number;
  /** Checks sent by the continuing after the physician turned away (not the background ones). */
  checksAfter: number;
  logout: number;
  deleted: number;
  /** Where the physician is: the question asked, the review, the consent screen or signed out. */
  where: string;
}

async function wayOut(opened: Opened, way: Way): Promise<void> {
  const { flow, review } = opened;
  if (way === 'Voltar') review.back();
  if (way === 'rectifying another') void flow.review.reopenForRectification(OTHER);
  if (way === 'sign-out') void flow.signOut();
  if (way === 'revoked consent') flow.revokeConsent();
  if (way === 'account deletion') {
    // As the settings screen does: the shell is told, the deletion is sent, then the state goes.
    flow.review.endCheck();
    void deleteAccount().then(() => flow.clearSignedInState());
  }
  if (way === 'refused session') flow.dropRefusedSession(UNAUTHORIZED_ERROR);
  await settle();
}

function where(opened: Opened): string {
  const { flow, review } = opened;
  if (flow.review.pendingLeave !== null) return `asks: ${flow.review.leaveStanding}`;
  if (flow.phase === 'loggedOut') return 'signed out';
  if (flow.screen === 'consent') return `consent over the review (${review.emissionStanding})`;
  if (!flow.reviewOpen) return flow.review.rectificationLoading === OTHER.id ? 'reopening another' : 'closed';
  return `review (${review.stage}, ${review.emissionStanding})`;
}

async function run(kind: Review, moment: Moment, way: Way, answer: Answer = 'issued'): Promise<Left> {
  const opened = await openReview(kind);
  const logout = deferred();
  shell.answer('logout', () => logout.promise);
  shell.answer('delete_account', () => null);
  await reach(opened, moment);
  const checks = opened.fakes.validate.calls.length;
  const resolutions = opened.fakes.resolvePatient.calls.length;
  await wayOut(opened, way);
  await answerLate(opened, moment, answer);
  logout.resolve(null);
  await settle();
  return {
    emissions: opened.fakes.generate.calls.length,
    checksAfter:
      opened.fakes.validate.calls.length -
      checks +
      opened.fakes.resolvePatient.calls.length -
      resolutions -
      (moment === 'waiting for results' ? backgroundChecks(opened, checks) : 0),
    logout: sent('logout'),
    deleted: sent('delete_account'),
    where: where(opened),
  };
}

/** The requirement check a recalculation is followed by is not the continuing's. */
function backgroundChecks(opened: Opened, before: number): number {
  return opened.fakes.validate.calls.length > before ? 1 : 0;
}

const REVIEWS: Review[] = ['written new report', 'written rectification', 'form rectification'];

/** Where each way out leaves the physician once a check it ended has answered. */
function afterEndedCheck(kind: Review, way: Way): string {
  switch (way) {
    case 'Voltar':
      // A written rectification's "Voltar" closes its patient step: the paper is shown again.
      return kind === 'written rectification' ? 'review (review, none)' : 'closed';
    case 'rectifying another':
      return 'asks: none';
    case 'revoked consent':
      return 'consent over the review (none)';
    default:
      return 'signed out';
  }
}

const WAYS: Way[] = [
  'Voltar',
  'rectifying another',
  'sign-out',
  'revoked consent',
  'account deletion',
  'refused session',
];

describe('a way out while the check is out', () => {
  const moments = (kind: Review): Moment[] => [
    ...(kind.startsWith('written') ? (['waiting for results'] as const) : []),
    ...(kind === 'written new report' ? (['resolving the patient'] as const) : []),
    'service checking',
  ];
  it.each(
    REVIEWS.flatMap((kind) =>
      moments(kind).flatMap((moment) => WAYS.map((way) => [kind, moment, way] as const)),
    ),
  )('%s, %s, %s: ends the check, and nothing is sent for the review', async (kind, moment, way) => {
    const left = await run(kind, moment, way);
    expect(left).toEqual({
      emissions: 0,
      checksAfter: 0,
      logout: way === 'sign-out' ? 1 : 0,
      deleted: way === 'account deletion' ? 1 : 0,
      where: afterEndedCheck(kind, way),
    });
  });
});

describe('a way out while the emission runs, and what the service answers', () => {
  /** What each way out comes to once the running emission answered. */
  function expected(way: Way, answer: Answer): Pick<Left, 'logout' | 'where'> {
    const waits = way === 'Voltar' || way === 'rectifying another' || way === 'sign-out';
    if (waits && answer !== 'issued') return { logout: 0, where: `asks: ${answer}` };
    if (way === 'revoked consent')
      return { logout: 0, where: `consent over the review (${STANDING[answer]})` };
    if (way === 'Voltar') return { logout: 0, where: 'closed' };
    if (way === 'rectifying another') return { logout: 0, where: 'reopening another' };
    return { logout: way === 'sign-out' ? 1 : 0, where: 'signed out' };
  }
  const answers: Answer[] = ['issued', 'refused', 'unknown'];
  const STANDING: Record<Answer, string> = { issued: 'issued', refused: 'none', unknown: 'unknown' };

  it.each(
    REVIEWS.flatMap((kind) => WAYS.flatMap((way) => answers.map((answer) => [kind, way, answer] as const))),
  )('%s, %s, answered %s', async (kind, way, answer) => {
    const left = await run(kind, 'emitting', way, answer);
    // A written rectification's "Voltar" closes its patient step; the review stays with its emission.
    const outcome =
      way === 'Voltar' && kind === 'written rectification'
        ? { logout: 0, where: `review (${answer === 'issued' ? 'issued' : 'final'}, ${STANDING[answer]})` }
        : expected(way, answer);
    expect(left).toEqual({
      emissions: 1,
      checksAfter: 0,
      deleted: way === 'account deletion' ? 1 : 0,
      ...outcome,
    });
  });
});

describe('a way out after an outcome left unknown', () => {
  it.each(REVIEWS.flatMap((kind) => WAYS.map((way) => [kind, way] as const)))(
    '%s, %s: asks before leaving where the session stays',
    async (kind, way) => {
      const left = await run(kind, 'unknown', way);
      const asks = way === 'Voltar' || way === 'rectifying another' || way === 'sign-out';
      const stays = way === 'Voltar' && kind === 'written rectification';
      expect(left).toEqual({
        emissions: 1,
        checksAfter: 0,
        logout: 0,
        deleted: way === 'account deletion' ? 1 : 0,
        where: stays
          ? 'review (final, unknown)'
          : asks
            ? 'asks: unknown'
            : way === 'revoked consent'
              ? 'consent over the review (unknown)'
              : 'signed out',
      });
    },
  );
});

describe('the next sign-in after a refused session closed a review', () => {
  it.each<[string, Moment, boolean]>([
    ['while the service checked', 'service checking', false],
    ['while the emission ran', 'emitting', true],
    ['after an outcome left unknown', 'unknown', true],
  ])('%s: the same physician is told a report may be issued: %s', async (_name, moment, told) => {
    const opened = await openReview('written new report');
    await reach(opened, moment);
    const { flow } = opened;
    flow.dropRefusedSession(UNAUTHORIZED_ERROR);
    await settle();
    expect([flow.phase, flow.emissionNotice]).toEqual(['loggedOut', null]);

    flow.completeSignIn(sessionView());
    await settle();
    expect(flow.emissionNotice).toBe(told ? EMISSION_MAY_BE_ISSUED_NOTICE : null);
    // Told once: the sign-in after that says nothing more.
    shell.answer('logout', () => null);
    await flow.signOut();
    flow.completeSignIn(sessionView());
    expect(flow.emissionNotice).toBeNull();
  });

  it('tells no other physician, and waits for the one it concerns', async () => {
    const opened = await openReview('form rectification');
    await reach(opened, 'emitting');
    const { flow } = opened;
    flow.dropRefusedSession(UNAUTHORIZED_ERROR);
    const other = sessionView();
    flow.completeSignIn({ ...other, user: { ...other.user, id: OTHER.id } });
    expect(flow.emissionNotice).toBeNull();
    shell.answer('logout', () => new Rejection(UNAUTHORIZED_ERROR));
    flow.dropRefusedSession(UNAUTHORIZED_ERROR);
    flow.completeSignIn(sessionView());
    expect(flow.emissionNotice).toBe(EMISSION_MAY_BE_ISSUED_NOTICE);
    flow.dismissEmissionNotice();
    expect(flow.emissionNotice).toBeNull();
  });
});
