import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, settle } from './test/deferred';
import { installFakeShell, Rejection, type FakeShell } from './test/fakeShell';
import {
  NETWORK_ERROR,
  sampleChallenge,
  sampleProfile,
  sessionView,
  UNAUTHORIZED_ERROR,
} from './test/profiles';
import { sampleSchemaReply } from './test/schemaReply';
import App from './App.svelte';

let shell: FakeShell;

beforeEach(() => {
  shell = installFakeShell();
  shell.answer('get_me', () => sampleProfile());
  shell.answer('get_report_schema', () => sampleSchemaReply());
  shell.answer('request_whatsapp_code', () => sampleChallenge());
  shell.answer('verify_whatsapp_code', () => sessionView());
  shell.answer('logout', () => null);
});

afterEach(() => shell.uninstall());

async function mountApp(): Promise<void> {
  render(App);
  await settle();
}

async function signIn(): Promise<void> {
  const phone = screen.getByLabelText('Celular com DDD') as HTMLInputElement;
  phone.value = '41999999999';
  await fireEvent.input(phone);
  await fireEvent.click(screen.getByRole('button', { name: 'Receber código por WhatsApp' }));
  await settle();
  const code = screen.getByLabelText('Código de verificação') as HTMLInputElement;
  code.value = '123456';
  await fireEvent.input(code);
  await fireEvent.click(screen.getByRole('button', { name: 'Confirmar código' }));
  await settle();
}

const consentHeading = () => screen.queryByRole('heading', { name: 'Autorizar envio de dados à IA' });

describe('boot', () => {
  it('shows the splash as a busy status while the session is resumed', async () => {
    const reply = deferred();
    shell.answer('bootstrap_session', () => reply.promise);
    await mountApp();
    const splash = screen.getByRole('status');
    expect(splash).toHaveAttribute('aria-busy', 'true');
    expect(splash).toHaveTextContent('Quillora');
    expect(splash).toHaveTextContent('Cada medida no lugar certo. Cada decisão nas mãos do médico.');
    expect(splash).toHaveTextContent('Sincronizando seu ambiente de trabalho…');
    reply.resolve({ status: 'loggedOut' });
    await settle();
    expect(screen.getByLabelText('Celular com DDD')).toBeInTheDocument();
  });

  it('offers "Tentar novamente" after a failed start', async () => {
    shell.answer('bootstrap_session', () => new Rejection(NETWORK_ERROR));
    await mountApp();
    const panel = screen.getByRole('alert');
    expect(panel).toHaveTextContent('Não foi possível carregar');
    expect(panel).toHaveTextContent(NETWORK_ERROR.message);
    shell.answer('bootstrap_session', () => ({ status: 'authenticated', session: sessionView() }));
    await fireEvent.click(within(panel).getByRole('button', { name: 'Tentar novamente' }));
    await settle();
    expect(consentHeading()).toBeInTheDocument();
  });

  it('ends on the sign-in screen with a notice when the profile load is refused', async () => {
    shell.answer('bootstrap_session', () => ({ status: 'authenticated', session: sessionView() }));
    shell.answer('get_me', () => new Rejection(UNAUTHORIZED_ERROR));
    await mountApp();
    expect(screen.queryByText('Não foi possível carregar')).toBeNull();
    expect(screen.getByRole('status')).toHaveTextContent(UNAUTHORIZED_ERROR.message);
    expect(screen.getByLabelText('Celular com DDD')).toBeEnabled();
  });

  it('locks the sign-in while the credential store is unavailable', async () => {
    shell.answer('bootstrap_session', () => ({
      status: 'secureStoreUnavailable',
      message: 'O cofre de senhas do sistema não respondeu.',
    }));
    await mountApp();
    expect(screen.getByRole('alert')).toHaveTextContent('O cofre de senhas do sistema não respondeu.');
    expect(screen.getByLabelText('Celular com DDD')).toBeDisabled();
  });
});

describe('the road to the shell', () => {
  it('signs in, asks for the consent, sets the profile up and opens the home screen', async () => {
    shell.answer('bootstrap_session', () => ({ status: 'loggedOut' }));
    shell.answer('get_me', () =>
      sampleProfile({ full_name: null, crm: null, crm_uf: null }, { signature_configured: false }),
    );
    await mountApp();
    await signIn();

    expect(consentHeading()).toBeInTheDocument();
    const policy = screen.getByRole('link', { name: 'Política de privacidade' });
    expect(policy).toHaveAttribute('target', '_blank');
    expect(policy.getAttribute('rel')).toContain('noreferrer');
    await fireEvent.click(screen.getByRole('button', { name: 'Autorizar envio à IA e continuar' }));

    expect(screen.getByRole('heading', { name: 'Configure seu perfil' })).toBeInTheDocument();
    await fireEvent.input(screen.getByLabelText('Nome completo'), { target: { value: 'Ana Souza' } });
    const crm = screen.getByLabelText('CRM') as HTMLInputElement;
    crm.value = '123456';
    await fireEvent.input(crm);
    await fireEvent.change(screen.getByLabelText('Estado do CRM'), { target: { value: 'PR' } });
    const pad = screen.getByRole('application', { name: 'Área para desenhar assinatura' });
    pad.getBoundingClientRect = () => ({ left: 0, top: 0, width: 600, height: 250 }) as DOMRect;
    await fireEvent.pointerDown(pad, { pointerId: 1, button: 0, clientX: 50, clientY: 100 });
    await fireEvent.pointerMove(pad, { pointerId: 1, clientX: 250, clientY: 120 });
    await fireEvent.pointerUp(pad, { pointerId: 1 });
    shell.answer('save_doctor_signature', () => sampleProfile({ full_name: 'Ana Souza', crm_uf: 'PR' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Salvar e continuar' }));
    await settle();

    expect(screen.getByRole('region', { name: 'Resumo da conta' })).toBeInTheDocument();
    expect(screen.getByRole('complementary', { name: 'Menu do Quillora' })).toHaveTextContent(
      'CRM 123456/PR',
    );
    // The set-up and its focused button are gone: the home screen starts from its title.
    await waitFor(() => expect(document.activeElement?.id).toBe('screen-title'));
  });

  it('asks for the consent again after a sign-out from the settings', async () => {
    shell.answer('bootstrap_session', () => ({ status: 'authenticated', session: sessionView() }));
    await mountApp();
    await fireEvent.click(screen.getByRole('button', { name: 'Autorizar envio à IA e continuar' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Configurações' }));
    // The settings module is fetched on first use, which takes a while on a busy machine.
    await vi.waitFor(() => screen.getByRole('button', { name: 'Sair da conta' }), { timeout: 10_000 });
    await fireEvent.click(screen.getByRole('button', { name: 'Sair da conta' }));
    await settle();
    expect(shell.calls.map((call) => call.command)).toContain('logout');

    await signIn();
    expect(consentHeading()).toBeInTheDocument();
  });

  it('signs out when the consent is declined, and asks again at the next sign-in', async () => {
    shell.answer('bootstrap_session', () => ({ status: 'authenticated', session: sessionView() }));
    await mountApp();
    await fireEvent.click(screen.getByRole('button', { name: 'Não autorizar e sair' }));
    await settle();
    // The page's copy in the host goes with the session.
    const sent = shell.calls.map((call) => call.command).filter((command) => command !== 'keep_page_copy');
    expect(sent.at(-1)).toBe('logout');
    expect(shell.calls.at(-1)).toEqual({ command: 'keep_page_copy', args: { copy: null } });
    expect(screen.getByLabelText('Celular com DDD')).toBeInTheDocument();

    await signIn();
    expect(consentHeading()).toBeInTheDocument();
  });
});
