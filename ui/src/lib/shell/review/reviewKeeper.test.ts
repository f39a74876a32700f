import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import { settle } from '../../../test/deferred';
import { hostHarness, profileWith, revisionOf } from '../../../test/hostHarness';
import { manualDraft } from '../../../test/manualDraft';
import { stagedPdf } from '../../../test/sessionHarness';
import { PLACEHOLDER_PATIENT } from '../../review/model/constants';
import type { EmissionStanding } from '../../review/screen/flow/screenProps';
import LeaveReviewDialog from './LeaveReviewDialog.svelte';

const ENTRY_A = { id: '7c9e6679-7425-40de-944b-e07fc1f90ae7', report_kind: 'obstetrico1_tri' };
const ENTRY_B = { id: '1b4e28ba-2fa1-41d2-883f-0016d3cca427', report_kind: 'obstetrico1_tri' };
const FILES = [stagedPdf('f1'), stagedPdf('f2')];

const manual = (reportKind = 'obstetrico1_tri', initialStyleGuide?: string) =>
  manualDraft(reportKind, initialStyleGuide);

/** A harness with a new report open whose reading staged FILES. */
function withReadingReview() {
  const harness = hostHarness();
  harness.state.route = 'newReport';
  harness.host.openNewReport(manual());
  harness.host.keepAttachments(FILES);
  return harness;
}

describe('opening a new report', () => {
  it('seeds a document review with the physician’s references and style guide', () => {
    const { host } = hostHarness();
    const draft = manual('obstetrico1_tri', '{"training_version":1}');
    host.openNewReport(draft);
    expect(host.newReportDraft).toBe(draft);
    expect(host.handOver).toBeNull();
    expect(host.reviewSeed?.context).toMatchObject({
      references: { crl: 'robinson1975' },
      document_body: '',
      style_guide: '{"training_version":1}',
      exam_date_iso: '2026-03-10',
    });
    expect(host.reviewTitle()).toBe('Obstétrico 1º trim.');
  });
});

describe('hand-over of staged files', () => {
  it('leaves the files staged when the review goes back, and discards them when the physician leaves the route', async () => {
    const { host, state, discarded } = withReadingReview();
    await host.goBack();
    expect(host.reviewSeed).toBeNull();
    expect(host.handOver).toBeNull();
    expect(host.newReportDraft).toEqual({
      mode: 'automatic',
      reportKind: 'obstetrico1_tri',
      patient: PLACEHOLDER_PATIENT,
      files: FILES,
    });
    expect(discarded).toEqual([]);

    await host.navigate('patients');
    expect(state.route).toBe('patients');
    expect(host.newReportDraft).toBeNull();
    expect(discarded).toEqual(['f1', 'f2']);
  });

  it('keeps an open review and its files while the physician visits other routes', async () => {
    const { host, state, discarded } = withReadingReview();
    const seed = host.reviewSeed;
    await host.navigate('patients');
    await host.navigate('newReport');
    expect(state.route).toBe('newReport');
    expect(host.reviewSeed).toBe(seed);
    expect(discarded).toEqual([]);
  });

  it.each([
    ['a new report goes home', false, 'home'],
    ['a rectification goes back to the history', true, 'reports'],
  ])(
    'after the issued PDF %s, discarding the files and reloading the workspace',
    async (_name, rectification, route) => {
      const harness = withReadingReview();
      if (rectification) {
        void harness.host.reopenForRectification(ENTRY_A);
        harness.host.answerLeaving(true);
        await settle();
        harness.revisions[0]?.reply.resolve(revisionOf(ENTRY_A.id));
        await settle();
      }
      harness.host.markEmission(harness.host.reviewLifetime, 'issued');
      await harness.host.leaveIssued();
      expect(harness.host.reviewSeed).toBeNull();
      expect(harness.state.route).toBe(route);
      expect(harness.discarded).toEqual(['f1', 'f2']);
      expect(harness.shell.loadWorkspace).toHaveBeenCalledOnce();
      expect(harness.shell.applyHeldBackSchema).toHaveBeenCalled();
    },
  );

  it('clears an old reopening error when the physician comes back to a new report', async () => {
    const { host, revisions } = hostHarness();
    const reopening = host.reopenForRectification(ENTRY_A);
    await settle();
    revisions[0]?.reply.reject({ code: 'not_found', message: 'Laudo não encontrado.' });
    await reopening;
    expect(host.rectificationError).toBe('Laudo não encontrado.');
    await host.beforeNavigate('newReport');
    expect(host.rectificationError).toBeNull();
  });
});

describe('reopenForRectification', () => {
  it('reopens an issued report as a rectification of it', async () => {
    const { host, state, revisions } = hostHarness();
    const reopening = host.reopenForRectification(ENTRY_A);
    expect(state.route).toBe('newReport');
    expect(host.rectificationLoading).toBe(ENTRY_A.id);
    await settle();
    revisions[0]?.reply.resolve({ ...revisionOf(ENTRY_A.id), clinic: profileWith().clinic });
    await reopening;
    expect(host.rectificationLoading).toBeNull();
    expect(host.reviewSeed).toMatchObject({
      reportKind: 'obstetrico1_tri',
      patient: { id: revisionOf(ENTRY_A.id).patient.id },
      rectification: { reportID: ENTRY_A.id, reportKind: 'obstetrico1_tri', kind: null },
      conclusionOverride: 'Gestação tópica.',
      restoredClinic: { name: 'Clínica Aurora' },
      extracted: { crl: 45.2, exam_date_iso_extracted: '2026-01-05' },
    });
  });

  it('asks before discarding an open review that was not issued, and keeps it when the physician declines', async () => {
    const { host, revisions, discarded } = withReadingReview();
    const seed = host.reviewSeed;
    const declined = host.reopenForRectification(ENTRY_A);
    expect(host.pendingRectification).toEqual(ENTRY_A);
    host.answerLeaving(false);
    await declined;
    expect(host.reviewSeed).toBe(seed);
    expect(revisions).toHaveLength(0);
    expect(discarded).toEqual([]);

    const confirmed = host.reopenForRectification(ENTRY_A);
    host.answerLeaving(true);
    await settle();
    expect(discarded).toEqual(['f1', 'f2']);
    revisions[0]?.reply.resolve(revisionOf(ENTRY_A.id));
    await confirmed;
    expect(host.reviewSeed?.rectification?.reportID).toBe(ENTRY_A.id);
  });

  it('asks nothing once the open review was issued', async () => {
    const { host, revisions } = withReadingReview();
    host.markEmission(host.reviewLifetime, 'issued');
    void host.reopenForRectification(ENTRY_A);
    expect(host.pendingRectification).toBeNull();
    await settle();
    expect(revisions).toHaveLength(1);
  });

  it('answers no for a question a sign-out overtook', async () => {
    const { host, revisions } = withReadingReview();
    const reopening = host.reopenForRectification(ENTRY_A);
    await host.resetReview();
    await reopening;
    expect(host.pendingRectification).toBeNull();
    expect(revisions).toHaveLength(0);
  });

  it('starts one reopening for a double request, and lets only the latest entry’s reply count', async () => {
    const { host, revisions } = hostHarness();
    const first = host.reopenForRectification(ENTRY_A);
    void host.reopenForRectification(ENTRY_A);
    await settle();
    expect(revisions.map((call) => call.id)).toEqual([ENTRY_A.id]);

    const second = host.reopenForRectification(ENTRY_B);
    await settle();
    revisions[1]?.reply.resolve(revisionOf(ENTRY_B.id));
    await second;
    revisions[0]?.reply.resolve(revisionOf(ENTRY_A.id));
    await first;
    expect(host.reviewSeed?.rectification?.reportID).toBe(ENTRY_B.id);
    expect(host.rectificationLoading).toBeNull();
  });

  type Reply = ReturnType<typeof hostHarness>['revisions'][number]['reply'];
  it.each<[string, string, (reply: Reply) => void, string]>([
    [
      'a reply of another kind',
      'obstetrico1_tri',
      (reply) => reply.resolve(revisionOf(ENTRY_A.id, 'tireoide')),
      'Não foi possível concluir esta ação.',
    ],
    [
      'a kind the catalogue lacks',
      'ressonancia',
      (reply) => reply.resolve(revisionOf(ENTRY_A.id, 'ressonancia')),
      'Não foi possível concluir esta ação.',
    ],
    [
      'a host error',
      'obstetrico1_tri',
      (reply) => reply.reject({ code: 'network', message: 'Sem conexão com o servidor.' }),
      'Sem conexão com o servidor.',
    ],
  ])('shows the failure of %s', async (_name, kind, answer, message) => {
    const { host, revisions } = hostHarness();
    const reopening = host.reopenForRectification({ id: ENTRY_A.id, report_kind: kind });
    await settle();
    const call = revisions[0];
    if (call === undefined) throw new Error('no revision asked for');
    answer(call.reply);
    await reopening;
    expect(host.rectificationError).toBe(message);
    expect(host.reviewSeed).toBeNull();
    expect(host.rectificationLoading).toBeNull();
  });

  it('ignores an entry without a kind', async () => {
    const { host, state, revisions } = hostHarness();
    await host.reopenForRectification({ id: ENTRY_A.id, report_kind: null });
    expect([state.route, revisions.length]).toEqual(['home', 0]);
  });

  it('asks through its dialog, whose confirmation reopens', async () => {
    const { host, revisions } = withReadingReview();
    render(LeaveReviewDialog, { props: { host } });
    void host.reopenForRectification(ENTRY_A);
    const title = await screen.findByText('Descartar a conferência em andamento?');
    expect(title.closest('[role="alertdialog"]')).not.toBeNull();
    await fireEvent.click(screen.getByText('Descartar e retificar'));
    await settle();
    expect(revisions).toHaveLength(1);
    expect(host.pendingRectification).toBeNull();
    await vi.waitFor(() => expect(screen.queryByText('Descartar a conferência em andamento?')).toBeNull(), {
      timeout: 10_000,
    });
  });
});

describe('the open review and its lifetime', () => {
  it.each<[string, (harness: ReturnType<typeof withReadingReview>) => void]>([
    ['its screen went away', ({ host }) => host.reviewLifetime?.end()],
    ['the session ended', ({ newSession }) => newSession()],
  ])('are one: the review closes, its files discarded, once %s', async (_how, end) => {
    const harness = withReadingReview();
    end(harness);
    await settle();
    expect([harness.host.reviewOpen, harness.host.reviewLifetime]).toEqual([false, null]);
    expect(harness.discarded).toEqual(['f1', 'f2']);
  });

  it('opens nothing within a session that has ended', () => {
    const { host, state } = hostHarness();
    state.session.end();
    host.openNewReport(manual());
    expect(host.openReview).toBeNull();
  });
});

describe('leaving a review whose emission is at stake', () => {
  type Harness = ReturnType<typeof withReadingReview>;
  const waysOut: Array<[string, (harness: Harness) => Promise<void>, (harness: Harness) => boolean]> = [
    [
      'rectifying another report',
      ({ host }) => host.reopenForRectification(ENTRY_B),
      ({ host }) => host.rectificationLoading === ENTRY_B.id,
    ],
    ['"Voltar"', ({ host }) => host.goBack(), ({ host }) => !host.reviewOpen],
  ];

  it.each(
    waysOut.flatMap(([way, leave, left]) =>
      (['unknown', 'issuedEarlier'] as const).map((standing) => [way, standing, leave, left] as const),
    ),
  )(
    '%s after an emission that stands "%s" asks, and keeps the review until confirmed',
    async (_way, standing, leave, left) => {
      const harness = withReadingReview();
      const { host, discarded } = harness;
      const seed = host.reviewSeed;
      host.markEmission(host.reviewLifetime, standing);
      const declined = leave(harness);
      await settle();
      expect(host.pendingLeave).not.toBeNull();
      host.answerLeaving(false);
      await declined;
      expect([host.reviewSeed, discarded]).toEqual([seed, []]);

      void leave(harness);
      await settle();
      host.answerLeaving(true);
      await settle();
      expect(left(harness)).toBe(true);
    },
  );

  it('lets "Voltar" wait while an emission runs, and ask once the service refused it', async () => {
    const { host } = withReadingReview();
    host.markEmission(host.reviewLifetime, 'running');
    const back = host.goBack();
    await settle();
    expect(host.pendingLeave).toEqual({ kind: 'back' });
    // While the emission runs there is nothing to confirm.
    host.answerLeaving(true);
    expect(host.reviewOpen).toBe(true);
    // Refused by the service: the review stays with its refusal until the physician decides.
    host.markEmission(host.reviewLifetime, 'none');
    await settle();
    expect([host.reviewOpen, host.pendingLeave, host.leaveStanding]).toEqual([
      true,
      { kind: 'back' },
      'refused',
    ]);
    host.answerLeaving(true);
    await back;
    expect(host.reviewOpen).toBe(false);
  });

  it.each<[string, EmissionStanding, boolean]>([
    ['issued: the rectification goes on', 'issued', true],
    ['of unknown outcome: it asks', 'unknown', false],
  ])('waits for a running emission before a rectification; once %s', async (_name, outcome, goesOn) => {
    const { host, revisions } = withReadingReview();
    host.markEmission(host.reviewLifetime, 'running');
    void host.reopenForRectification(ENTRY_B);
    await settle();
    expect(host.pendingRectification).toEqual(ENTRY_B);
    host.markEmission(host.reviewLifetime, outcome);
    await settle();
    expect(host.pendingRectification).toEqual(goesOn ? null : ENTRY_B);
    expect(revisions).toHaveLength(goesOn ? 1 : 0);
  });

  it('hears only the open review tell its emission', () => {
    const { host } = withReadingReview();
    const first = host.reviewLifetime;
    host.openNewReport(manual());
    host.markEmission(first, 'unknown');
    expect(host.reviewEmission).toBe('none');
  });

  it('shows the question that fits the emission: none to confirm while it runs, then the true one', async () => {
    const { host } = withReadingReview();
    render(LeaveReviewDialog, { props: { host } });
    host.markEmission(host.reviewLifetime, 'running');
    void host.goBack();
    const dialog = await screen.findByRole('alertdialog');
    expect(dialog).toHaveTextContent('Emissão em andamento');
    expect(
      within(dialog)
        .getAllByRole('button')
        .map((button) => button.textContent?.trim()),
    ).toEqual(['Continuar a conferência']);
    host.markEmission(host.reviewLifetime, 'unknown');
    await vi.waitFor(() => expect(dialog).toHaveTextContent('pode já ter sido emitido e cobrado'), {
      timeout: 10_000,
    });
    expect(dialog).toHaveTextContent('O “Histórico” mostra se foi');
    expect(dialog).toHaveTextContent('cobrada outra vez');
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Sair da conferência' }));
    await settle();
    expect(host.reviewOpen).toBe(false);
  });
  it('asks, with the way out named, once the emission it waited for was refused', async () => {
    const { host } = withReadingReview();
    render(LeaveReviewDialog, { props: { host } });
    host.markEmission(host.reviewLifetime, 'running');
    void host.reopenForRectification(ENTRY_B);
    const dialog = await screen.findByRole('alertdialog');
    host.markEmission(host.reviewLifetime, 'none');
    await vi.waitFor(() => expect(dialog).toHaveTextContent('O laudo não foi emitido'), { timeout: 10_000 });
    expect(dialog).toHaveTextContent('não foi emitido nem cobrado');
    expect(dialog).toHaveTextContent('a retificação será aberta');
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Continuar a conferência' }));
    await settle();
    expect([host.reviewOpen, host.pendingLeave, host.leaveStanding]).toEqual([true, null, 'none']);
  });
});

describe('reference preferences', () => {
  it('sends one save at a time, the next carrying every choice made meanwhile over the saved map', async () => {
    const { host, state, preferenceSaves } = hostHarness();
    const first = host.saveReference('crl', 'intergrowth2014');
    const second = host.saveReference('biometry', 'who2017');
    const third = host.saveReference('efw', 'hadlock1991');
    await settle();
    // Two whole maps out at once could land in either order and the older one stay.
    expect(preferenceSaves.map((save) => save.preferences)).toEqual([{ crl: 'intergrowth2014' }]);
    preferenceSaves[0]?.reply.resolve({ crl: 'intergrowth2014', dating: 'service' });
    await first;
    await settle();
    expect(preferenceSaves.map((save) => save.preferences)).toEqual([
      { crl: 'intergrowth2014' },
      { crl: 'intergrowth2014', dating: 'service', biometry: 'who2017', efw: 'hadlock1991' },
    ]);
    const saved = { crl: 'intergrowth2014', dating: 'service', biometry: 'who2017', efw: 'hadlock1991' };
    preferenceSaves[1]?.reply.resolve(saved);
    await Promise.all([second, third]);
    expect(state.profile?.reference_preferences).toEqual(saved);
    expect(preferenceSaves).toHaveLength(2);
  });

  it('hands a failure back to the review and keeps the saved preferences', async () => {
    const { host, state, preferenceSaves } = hostHarness();
    const saving = host.saveReference('crl', 'intergrowth2014');
    preferenceSaves[0]?.reply.reject({ code: 'network', message: 'Sem conexão.' });
    await expect(saving).rejects.toMatchObject({ code: 'network' });
    expect(state.profile?.reference_preferences).toEqual({ crl: 'robinson1975' });
    void host.saveReference('biometry', 'who2017');
    expect(preferenceSaves[1]?.preferences).toEqual({ crl: 'robinson1975', biometry: 'who2017' });
  });
});

describe('onbalance', () => {
  it('shows the new balance at once, then keeps the profile as reloaded', async () => {
    const { host, state, profileLoads } = hostHarness();
    const pending = host.reloadProfile(250);
    expect(state.profile?.account.balance_cents).toBe(250);
    profileLoads[0]?.resolve(profileWith({}, 200));
    await pending;
    expect(state.profile?.account.balance_cents).toBe(200);
  });

  it('keeps the given balance when reloading fails, and a late reload never overtakes a newer one', async () => {
    const { host, state, profileLoads } = hostHarness();
    const failing = host.reloadProfile(250);
    profileLoads[0]?.reject({ code: 'network', message: 'x' });
    await failing;
    expect(state.profile?.account.balance_cents).toBe(250);

    const older = host.reloadProfile(null);
    const newer = host.reloadProfile(null);
    profileLoads[2]?.resolve(profileWith({}, 100));
    await newer;
    profileLoads[1]?.resolve(profileWith({}, 900));
    await older;
    expect(state.profile?.account.balance_cents).toBe(100);
  });
});
