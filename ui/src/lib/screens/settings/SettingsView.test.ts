import { fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MeProfile } from '$lib/host/records/profile';
import type { AccountRecords } from '$lib/records';
import { controlledServices } from '../../../test/controlled';
import { installFakeShell, type FakeShell } from '../../../test/fakeShell';
import { NETWORK_ERROR, sampleProfile, type SampleUser } from '../../../test/profiles';
import { recordsWith } from '../../../test/records';
import { flush } from '../../../test/viewFrames';
import SettingsView from './SettingsView.svelte';
import type { SettingsServices } from './services';

let fakes: ReturnType<typeof controlledServices<SettingsServices>>['fakes'];
let records: AccountRecords;

function mount(user: Partial<SampleUser> = {}, withRevoke = true) {
  const made = controlledServices<SettingsServices>(['updateProfile', 'deleteAccount']);
  fakes = made.fakes;
  records = recordsWith(MeProfile.parse(sampleProfile(user)));
  const callbacks = {
    onlogout: vi.fn(),
    // What was sent of the deletion when the shell was told it is about to go.
    ondeleting: vi.fn(() => fakes.deleteAccount.calls.length),
    ondeleted: vi.fn(),
    onrevoke: vi.fn(),
  };
  render(SettingsView, {
    get profile() {
      return records.profile!;
    },
    records,
    services: made.services,
    ...callbacks,
    onrevoke: withRevoke ? callbacks.onrevoke : undefined,
  });
  return callbacks;
}

const button = (name: string | RegExp) => screen.getByRole('button', { name });
const form = () => document.getElementById('physician-profile-form') as HTMLFormElement;
const ACTIONS = ['Editar assinatura', 'Excluir minha conta', 'Sair da conta', 'Salvar'];

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the profile form', () => {
  it('sends the fields as typed, the name untrimmed and empty optionals as empty texts', async () => {
    mount({ full_name: 'Ana Beatriz Souza' });
    expect(screen.getByLabelText('Nome completo')).toHaveValue('Ana Beatriz Souza');
    expect(screen.getByLabelText(/^Especialidade/)).toHaveValue('Radiologia');
    await fireEvent.input(screen.getByLabelText('Nome completo'), { target: { value: ' Ana B. Souza ' } });
    await fireEvent.input(screen.getByLabelText(/^Especialidade/), { target: { value: '' } });
    await fireEvent.submit(form());
    expect(fakes.updateProfile.last().args).toEqual([
      { fullName: ' Ana B. Souza ', crm: '123456', crmUf: 'SP', rqe: '', specialty: '' },
    ]);
    for (const name of ACTIONS.slice(0, 3)) expect(button(name)).toBeDisabled();
    expect(button(/Salvando…/)).toBeDisabled();

    const saved = MeProfile.parse(sampleProfile({ full_name: ' Ana B. Souza ' }));
    fakes.updateProfile.last().resolve(saved);
    await flush();
    expect(records.profile).toEqual(saved);
    for (const name of ACTIONS) expect(button(name)).toBeEnabled();
  });

  it('shows a failure over the form it keeps', async () => {
    mount();
    await fireEvent.input(screen.getByLabelText('CRM'), { target: { value: '12a' } });
    await fireEvent.submit(form());
    fakes.updateProfile.last().reject({ code: 'invalid_request', message: 'CRM inválido.' });
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent('Não foi possível salvar CRM inválido.');
    // Unlike the set-up, the CRM keeps what was typed.
    expect(screen.getByLabelText('CRM')).toHaveValue('12a');
  });

  it('leaves the state unchosen and the form invalid for a profile without one', () => {
    mount({ crm_uf: null });
    expect(screen.getByLabelText('UF')).toHaveValue('');
    expect(form().checkValidity()).toBe(false);
  });

  it('hands sign-out and revocation to the shell, and offers revocation only when it can', async () => {
    const { onlogout, onrevoke } = mount();
    await fireEvent.click(button('Sair da conta'));
    await fireEvent.click(button('Revogar autorização de processamento'));
    expect(onlogout).toHaveBeenCalledOnce();
    expect(onrevoke).toHaveBeenCalledOnce();
  });

  it('has no revocation button without a handler', () => {
    mount({}, false);
    expect(screen.queryByRole('button', { name: 'Revogar autorização de processamento' })).toBeNull();
  });
});

describe('account deletion', () => {
  async function askToDelete() {
    const callbacks = mount();
    await fireEvent.click(button('Excluir minha conta'));
    await flush();
    expect(screen.getByRole('dialog')).toHaveTextContent('Excluir minha conta?');
    await fireEvent.click(button('Excluir conta'));
    await flush();
    return callbacks;
  }

  it('tells the shell before it is sent, cannot be closed while deleting, then hands over to the shell', async () => {
    const { ondeleting, ondeleted } = await askToDelete();
    expect(ondeleting.mock.results.map((result) => result.value)).toEqual([0]);
    expect(fakes.deleteAccount.calls).toHaveLength(1);
    expect(button(/Excluindo…/)).toBeDisabled();
    expect(button('Cancelar')).toBeDisabled();
    expect(screen.queryByRole('button', { name: 'Fechar' })).toBeNull();
    await fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    await flush();
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    for (const name of ACTIONS.slice(0, 3)) expect(button(name)).toBeDisabled();

    fakes.deleteAccount.last().resolve(null);
    await flush();
    expect(ondeleted).toHaveBeenCalledOnce();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('keeps the physician signed in with the failure shown in the form', async () => {
    const { ondeleted } = await askToDelete();
    fakes.deleteAccount.last().reject(NETWORK_ERROR);
    await flush();
    expect(ondeleted).not.toHaveBeenCalled();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByRole('alert')).toHaveTextContent(`Não foi possível salvar ${NETWORK_ERROR.message}`);
  });
});

describe('the signature editor', () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
    shell.answer('get_doctor_signature', () => ({
      strokes: [
        [
          { x: 10, y: 10 },
          { x: 200, y: 40 },
        ],
      ],
    }));
  });
  afterEach(() => shell.uninstall());

  it('opens in place of the form, goes back, and copies a saved name, CRM and state', async () => {
    mount();
    await fireEvent.click(button('Editar assinatura'));
    await flush();
    expect(screen.getByRole('heading', { name: 'Sua assinatura' })).toBeInTheDocument();
    expect(document.getElementById('physician-profile-form')).toBeNull();
    await fireEvent.click(button('Voltar'));
    expect(form()).toBeInTheDocument();

    const saved = sampleProfile({ full_name: 'Ana Souza Lima', crm: '7654321', crm_uf: 'PR' });
    shell.answer('save_doctor_signature', () => saved);
    await fireEvent.click(button('Editar assinatura'));
    await flush();
    await fireEvent.click(button('Salvar assinatura'));
    await flush();
    expect(records.profile).toEqual(MeProfile.parse(saved));
    expect(screen.getByLabelText('Nome completo')).toHaveValue('Ana Souza Lima');
    expect(screen.getByLabelText('CRM')).toHaveValue('7654321');
    expect(screen.getByLabelText('UF')).toHaveValue('PR');
  });
});
