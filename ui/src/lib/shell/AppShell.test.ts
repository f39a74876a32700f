import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { beforeEach, describe, expect, it } from 'vitest';
import { AppFlow, EMISSION_MAY_BE_ISSUED_NOTICE } from '$lib/shell/flow/appFlow.svelte';
import { MeProfile } from '$lib/host/records/profile';
import { deferred, settle } from '../../test/deferred';
import { Rejection } from '../../test/fakeShell';
import { manualDraft } from '../../test/manualDraft';
import { NETWORK_ERROR, sampleProfile, type SampleAccount } from '../../test/profiles';
import { notReady, readyRecalculation, trainingState } from '../../test/reviewReplies';
import { sampleSchemaReply } from '../../test/schemaReply';
import { shellForEachTest, startFlow } from '../../test/shellPerTest';
import { hasFreeAccess, userCouncilLine, userDisplayName, userInitials } from './account';
import AppShell from './AppShell.svelte';

const shell = shellForEachTest();

async function mountShell(): Promise<AppFlow> {
  const flow = await startFlow();
  flow.acceptConsent();
  render(AppShell, {
    flow,
    get profile() {
      return flow.profile!;
    },
  });
  return flow;
}

function openTireoide(flow: AppFlow): void {
  flow.review.openNewReport(manualDraft());
}

const sidebar = () => screen.getByRole('complementary', { name: 'Menu do Quillora' });
const item = (name: string) =>
  within(sidebar()).getByRole(/^(Perfil|Clínicas|Treinamento)$/.test(name) ? 'link' : 'button', { name });
const title = () => document.getElementById('screen-title')!;

async function choose(name: string): Promise<void> {
  await fireEvent.click(item(name));
  await settle();
}

describe('sidebar navigation', () => {
  it('marks the current page and moves focus to the new screen’s title', async () => {
    const flow = await mountShell();
    expect(item('Início')).toHaveAttribute('aria-current', 'page');
    await choose('Pacientes');
    expect(flow.route).toBe('patients');
    expect(item('Pacientes')).toHaveAttribute('aria-current', 'page');
    expect(item('Início')).not.toHaveAttribute('aria-current');
    expect(title()).toHaveTextContent('Pacientes');
    expect(title().tagName).toBe('H1');
    expect(document.activeElement).toBe(title());
  });

  it('opens the settings group on "Configurações" and closes it on a main item', async () => {
    const flow = await mountShell();
    expect(document.getElementById('settings-navigation')).toBeNull();
    await choose('Configurações');
    expect(flow.route).toBe('settings');
    expect(item('Configurações')).toHaveAttribute('aria-expanded', 'true');
    expect(item('Configurações')).toHaveAttribute('data-active');
    expect(item('Perfil')).toHaveAttribute('aria-current', 'page');

    await choose('Clínicas');
    expect(flow.route).toBe('clinic');
    expect(item('Clínicas')).toHaveAttribute('href', '#clinic');
    expect(window.location.hash).toBe('');
    expect(item('Configurações')).toHaveAttribute('data-active');

    await choose('Início');
    expect(document.getElementById('settings-navigation')).toBeNull();
    expect(item('Configurações')).toHaveAttribute('aria-expanded', 'false');
  });

  it('shows the settings group while its route is current, however it was reached', async () => {
    const flow = await mountShell();
    await flow.navigateTo('training');
    await settle();
    expect(document.getElementById('settings-navigation')).not.toBeNull();
    expect(item('Treinamento')).toHaveAttribute('aria-current', 'page');
  });

  it('opens over the content on pointer or focus, and with Ctrl+B', async () => {
    await mountShell();
    const frame = document.querySelector('[data-page-frame]')!;
    const isOpen = () => sidebar().hasAttribute('data-open');

    await fireEvent.pointerEnter(sidebar());
    expect(isOpen()).toBe(true);
    expect(frame.className).toContain('blur-[2px]');
    await fireEvent.pointerLeave(sidebar());
    expect(isOpen()).toBe(false);
    expect(frame.className).not.toContain('blur');

    await fireEvent.focusIn(item('Histórico'));
    expect(isOpen()).toBe(true);
    await fireEvent.focusOut(item('Histórico'), { relatedTarget: item('Pacientes') });
    expect(isOpen()).toBe(true);
    await fireEvent.focusOut(item('Pacientes'), { relatedTarget: title() });
    expect(isOpen()).toBe(false);

    await fireEvent.keyDown(window, { key: 'b', ctrlKey: true });
    expect(isOpen()).toBe(true);
    await fireEvent.keyDown(window, { key: 'B', metaKey: true });
    expect(isOpen()).toBe(false);
  });

  it('offers a skip link to the content area', async () => {
    await mountShell();
    const skip = screen.getByRole('link', { name: 'Ir para o conteúdo principal' });
    expect(skip).toHaveAttribute('href', '#main-content');
    await fireEvent.click(skip);
    expect(document.activeElement).toBe(screen.getByRole('region', { name: 'Conteúdo da tela' }));
  });
});

describe('the user in the footer', () => {
  const profile = (full_name: string | null, crm: string | null, crm_uf: string | null) =>
    MeProfile.parse(sampleProfile({ full_name, crm, crm_uf }));

  it.each([
    [profile('ana Souza', '123456', 'SP'), 'AN', 'ana Souza', 'CRM 123456/SP'],
    [profile('Élio Prado', null, null), 'ÉL', 'Élio Prado', 'Sessão protegida'],
    [profile(null, '42', 'RJ'), 'QU', 'Médico', 'CRM 42/RJ'],
    [profile('  ', '', null), 'QU', 'Médico', 'Sessão protegida'],
  ])('%#: %s, %s, %s', (user, initials, name, council) => {
    expect([userInitials(user), userDisplayName(user), userCouncilLine(user)]).toEqual([
      initials,
      name,
      council,
    ]);
  });

  it('is shown at the foot of the sidebar', async () => {
    await mountShell();
    expect(within(sidebar()).getByText('AN')).toBeInTheDocument();
    expect(within(sidebar()).getByText('Ana Beatriz Souza')).toBeInTheDocument();
    expect(within(sidebar()).getByText('CRM 123456/SP')).toBeInTheDocument();
  });
});

describe('home', () => {
  it.each<[Partial<SampleAccount>, boolean]>([
    [{ monthly_cents: 0, next_report_cents: 0, plan_code: 'cortesia' }, true],
    [{ monthly_cents: 0, next_report_cents: 0, plan_code: '' }, false],
    [{ monthly_cents: 0, next_report_cents: 600, plan_code: 'avulso' }, false],
    [{ monthly_cents: 14900, next_report_cents: 0, plan_code: 'pro' }, false],
  ])('free access for %j: %s', (account, free) => {
    expect(hasFreeAccess(MeProfile.parse(sampleProfile({}, { account })).account)).toBe(free);
  });

  it('summarises the account and starts a new report', async () => {
    shell.answer('get_me', () =>
      sampleProfile(
        {},
        { account: { monthly_cents: 0, next_report_cents: 0, plan_code: 'cortesia', plan_name: 'Cortesia' } },
      ),
    );
    const flow = await mountShell();
    const summary = screen.getByRole('region', { name: 'Resumo da conta' });
    expect(summary).toHaveTextContent('Acesso Gratuito Sem assinatura paga ou cobrança por laudo.');
    expect(summary).toHaveTextContent('Plano Cortesia');
    expect(within(title()).getByRole('img', { name: 'Quillora' })).toBeInTheDocument();

    await fireEvent.click(
      screen.getByRole('button', { name: /Novo laudo.*Escreva, dite ou capture imagens/ }),
    );
    expect(flow.route).toBe('newReport');
  });

  it('shows how many reports the balance pays for, in pt-BR digits', async () => {
    await mountShell();
    expect(screen.getByRole('region', { name: 'Resumo da conta' })).toHaveTextContent(
      'Laudos disponíveis 1.234',
    );
  });
});

describe('views', () => {
  it('puts a screen’s action bar in the footer slot, which is hidden while empty', async () => {
    const flow = await mountShell();
    const slot = document.getElementById('screen-actions')!;
    expect(slot.className).toContain('empty:hidden');
    expect(slot).toBeEmptyDOMElement();
    await flow.navigateTo('settings');
    // The settings view is loaded on first use: wait for it, not for a number of turns.
    expect(await within(slot).findByRole('button', { name: 'Sair da conta' })).toBeInTheDocument();
  });
});

describe('catalogue banner', () => {
  const banner = () => document.querySelector('[data-catalogue-banner]');
  const retry = () => screen.getByRole('button', { name: /Tentar atualizar catálogo|Atualizando…/ });

  it('is not shown with the service’s catalogue', async () => {
    await mountShell();
    expect(banner()).toBeNull();
  });

  it('offers a retry of the embedded catalogue and goes away when a newer one arrives', async () => {
    shell.answer('get_report_schema', () => sampleSchemaReply('bundle'));
    await mountShell();
    expect(banner()).toHaveTextContent(
      'Usando o catálogo de formulários embarcado. Tente atualizar antes de iniciar um novo laudo.',
    );
    const reply = deferred();
    shell.answer('get_report_schema', () => reply.promise);
    await fireEvent.click(retry());
    expect(retry()).toHaveTextContent('Atualizando…');
    expect(retry()).toBeDisabled();
    reply.resolve(sampleSchemaReply('network'));
    await settle();
    expect(banner()).toBeNull();
  });

  it('shows a failed retry’s message and lets it be tried again', async () => {
    shell.answer('get_report_schema', () => sampleSchemaReply('bundle'));
    await mountShell();
    shell.answer('get_report_schema', () => new Rejection(NETWORK_ERROR));
    await fireEvent.click(retry());
    await settle();
    expect(banner()).toHaveTextContent(
      `Tente atualizar antes de iniciar um novo laudo. ${NETWORK_ERROR.message}`,
    );
    expect(retry()).toBeEnabled();
  });

  it('says a newer catalogue waits for the open review, and holds the retry', async () => {
    shell.answer('get_report_schema', () => sampleSchemaReply('bundle'));
    const flow = await mountShell();
    openTireoide(flow);
    shell.answer('get_report_schema', () => sampleSchemaReply('network', 'net-2'));
    await fireEvent.click(retry());
    await settle();
    expect(banner()).toHaveTextContent(
      'Catálogo atualizado disponível. Ele será aplicado após encerrar esta conferência.',
    );
    expect(retry()).toBeDisabled();
    await flow.review.resetReview();
    await settle();
    expect(banner()).toBeNull();
  });
});

describe('a failed reload of the workspace', () => {
  it('is said above the screen, which stays, and goes away once a retry succeeds', async () => {
    shell.answer('get_training', (args) => trainingState(String(args.reportKind), 'Guia.'));
    shell.answer('recalculate_report', () => readyRecalculation());
    shell.answer('validate_report', () => notReady());
    const flow = await mountShell();
    await choose('Novo laudo');
    openTireoide(flow);
    shell.answer('get_me', () => new Rejection(NETWORK_ERROR));
    await flow.loadWorkspace();
    await settle();
    const banner = document.querySelector('[data-workspace-banner]');
    expect(banner).toHaveTextContent('Não foi possível atualizar o perfil e o catálogo');
    expect(banner).toHaveTextContent(NETWORK_ERROR.message);
    expect(flow.reviewOpen).toBe(true);
    expect(title()).toHaveTextContent('Tireoide');

    shell.answer('get_me', () => sampleProfile());
    await fireEvent.click(screen.getByRole('button', { name: 'Tentar novamente' }));
    await settle();
    expect(document.querySelector('[data-workspace-banner]')).toBeNull();
  });
});

describe('a report the previous session may have issued', () => {
  it('is said above the screen until dismissed', async () => {
    const flow = await mountShell();
    expect(document.querySelector('[data-emission-notice]')).toBeNull();
    flow.emissionNotice = EMISSION_MAY_BE_ISSUED_NOTICE;
    await settle();
    const banner = document.querySelector('[data-emission-notice]');
    expect(banner).toHaveTextContent('pode ter sido emitido e cobrado');
    expect(banner).toHaveTextContent('O “Histórico” mostra se foi.');
    await fireEvent.click(within(banner as HTMLElement).getByRole('button', { name: 'Dispensar aviso' }));
    await settle();
    expect(document.querySelector('[data-emission-notice]')).toBeNull();
  });
});

describe('what the host tells of the session by itself', () => {
  const KEPT = 'O cofre seguro do sistema não guardou a sessão. Você pode continuar trabalhando.';
  const channels = () =>
    shell.calls
      .filter((call) => call.command === 'watch_session_notices')
      .map((call) => (call.args.events as { __channel__: number }).__channel__);

  it('is said above the open review, which stays, until dismissed', async () => {
    const flow = await mountShell();
    openTireoide(flow);
    await settle();
    const [channel] = channels();
    expect(channels()).toHaveLength(1);
    expect(document.querySelector('[data-host-session-notice]')).toBeNull();
    shell.deliver(channel!, { index: 0, message: { message: KEPT } });
    await settle();
    const banner = document.querySelector('[data-host-session-notice]');
    expect(within(banner as HTMLElement).getByRole('status')).toHaveTextContent(KEPT);
    expect(flow.review.reviewOpen).toBe(true);
    expect(flow.phase).toBe('authenticated');
    await fireEvent.click(within(banner as HTMLElement).getByRole('button', { name: 'Dispensar aviso' }));
    await settle();
    expect(document.querySelector('[data-host-session-notice]')).toBeNull();
  });

  it('is heard only while its session lives', async () => {
    const flow = await mountShell();
    const [channel] = channels();
    expect(shell.registered()).toContain(channel);
    shell.answer('logout', () => null);
    await flow.signOut();
    expect(shell.registered()).not.toContain(channel);
    shell.deliver(channel!, { index: 0, message: { message: KEPT } });
    await settle();
    expect(flow.hostSessionNotice).toBeNull();
  });
});

describe('the review it hosts', () => {
  // A new report's review opens on its clinic chooser.
  const REVIEW = 'Clínica';
  const content = () => screen.getByRole('region', { name: 'Conteúdo da tela' });
  const recalculations = () => shell.calls.filter((call) => call.command === 'recalculate_report').length;

  beforeEach(() => {
    shell.answer('get_training', (args) => trainingState(String(args.reportKind), 'Guia.'));
    shell.answer('recalculate_report', () => readyRecalculation());
    shell.answer('validate_report', () => notReady());
  });

  it('opens the chosen kind’s review under its title and keeps it, hidden, while other routes are visited', async () => {
    const flow = await mountShell();
    await choose('Novo laudo');
    // The view's module is transformed on first use, which takes seconds on a busy machine.
    const kinds = { timeout: 45_000 };
    await fireEvent.click(await within(content()).findByRole('button', { name: 'Tireoide' }, kinds));
    await within(content()).findByRole('heading', { level: 2, name: REVIEW }, kinds);
    expect(title()).toHaveTextContent('Tireoide');
    expect(flow.review.reviewSeed?.context).toMatchObject({ style_guide: 'Guia.', document_body: '' });
    await settle();
    expect(recalculations()).toBe(1);

    await choose('Pacientes');
    expect(title()).toHaveTextContent('Pacientes');
    expect(
      within(content()).getByRole('heading', { level: 2, name: REVIEW, hidden: true }),
    ).not.toBeVisible();
    await choose('Novo laudo');
    expect(within(content()).getByRole('heading', { level: 2, name: REVIEW })).toBeVisible();
    expect(title()).toHaveTextContent('Tireoide');
    expect(within(content()).queryByRole('list', { name: 'Tipos de laudo' })).toBeNull();
    expect(recalculations()).toBe(1);
  }, 100_000);

  it('asks before a rectification discards the open review, and keeps it on "Continuar a conferência"', async () => {
    const flow = await mountShell();
    openTireoide(flow);
    await flow.navigateTo('newReport');
    await settle();
    const seed = flow.review.reviewSeed;
    const reopening = flow.review.reopenForRectification({
      id: '7c9e6679-7425-40de-944b-e07fc1f90ae7',
      report_kind: 'tireoide',
    });
    const dialog = await screen.findByRole('alertdialog');
    expect(dialog).toHaveTextContent('Descartar a conferência em andamento?');
    await fireEvent.click(within(dialog).getByRole('button', { name: 'Continuar a conferência' }));
    await reopening;
    expect(flow.review.reviewSeed).toBe(seed);
    expect(shell.calls.some((call) => call.command === 'get_report_revision')).toBe(false);
  });

  it('shows the reopening of an issued report, then its failure with the way back to the history', async () => {
    const flow = await mountShell();
    const revision = deferred();
    shell.answer('get_report_revision', () => revision.promise);
    const reopening = flow.review.reopenForRectification({
      id: '7c9e6679-7425-40de-944b-e07fc1f90ae7',
      report_kind: 'tireoide',
    });
    await settle();
    expect(within(content()).getByRole('status')).toHaveTextContent('Abrindo os dados da versão vigente…');
    expect(title()).toHaveTextContent('Novo laudo');
    revision.reject(NETWORK_ERROR);
    await reopening;
    await settle();
    expect(within(content()).getByRole('alert')).toHaveTextContent(NETWORK_ERROR.message);
    await fireEvent.click(within(content()).getByRole('button', { name: 'Voltar ao histórico' }));
    await settle();
    expect(flow.route).toBe('reports');
    expect(flow.review.rectificationError).toBeNull();
  });
});
