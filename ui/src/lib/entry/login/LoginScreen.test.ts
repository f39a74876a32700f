import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, settle } from '../../../test/deferred';
import { installFakeShell, Rejection, type FakeShell } from '../../../test/fakeShell';
import {
  CHALLENGE_ID,
  NETWORK_ERROR,
  OTHER_CHALLENGE_ID,
  sampleChallenge,
  sessionView,
} from '../../../test/profiles';
import LoginScreen from './LoginScreen.svelte';

let shell: FakeShell;

beforeEach(() => {
  // Only the screen's clock is faked; promises and testing-library keep real timers.
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'performance'] });
  shell = installFakeShell();
  shell.answer('request_whatsapp_code', () => sampleChallenge());
  shell.answer('request_sms_code', () => sampleChallenge());
  shell.answer('verify_whatsapp_code', () => sessionView());
});

afterEach(() => {
  shell.uninstall();
  vi.useRealTimers();
});

function mount(props: Partial<{ secureStoreMessage: string; sessionNotice: string }> = {}) {
  const onauthenticated = vi.fn();
  const view = render(LoginScreen, { ...props, onauthenticated });
  return { ...view, onauthenticated };
}

const phoneField = () => screen.getByLabelText('Celular com DDD') as HTMLInputElement;
const codeField = () => screen.getByLabelText('Código de verificação') as HTMLInputElement;
const sendButton = () => screen.getByRole('button', { name: /^(Receber código por|Confirmar código)/ });

async function typePhone(text: string): Promise<void> {
  const field = phoneField();
  field.value = text;
  await fireEvent.input(field);
}

async function typeCode(text: string): Promise<void> {
  const field = codeField();
  field.value = text;
  await fireEvent.input(field);
}

async function send(): Promise<void> {
  await fireEvent.click(sendButton());
  await settle();
}

async function advance(milliseconds: number): Promise<void> {
  vi.advanceTimersByTime(milliseconds);
  await tick();
}

describe('number view', () => {
  it.each([
    ['41999999999', true],
    ['4199999999', false],
    ['41899999999', false],
    ['01999999999', false],
  ])('sends %s only when it is a complete mobile number: %s', async (digits, enabled) => {
    mount();
    await typePhone(digits);
    expect(sendButton()).toHaveProperty('disabled', !enabled);
  });

  it('asks for a WhatsApp code by default, and for an SMS code when SMS is chosen', async () => {
    mount();
    expect(
      screen.getByText(/enviado à Meta para receber um código de uso único pelo WhatsApp/),
    ).toBeInTheDocument();
    await fireEvent.click(screen.getByRole('radio', { name: 'SMS' }));
    expect(
      screen.getByText(/enviado à Twilio para receber um código de uso único por SMS/),
    ).toBeInTheDocument();
    expect(sendButton()).toHaveTextContent('Receber código por SMS');
    await typePhone('(41) 99999-9999');
    await send();
    expect(shell.calls).toEqual([
      {
        command: 'request_sms_code',
        args: { input: { purpose: 'phone_access', phoneE164: '+5541999999999' } },
      },
    ]);
    expect(screen.getByRole('heading', { name: 'Confira seu SMS' })).toBeInTheDocument();
    expect(screen.getByText(/Digite o código enviado por SMS para/)).toHaveTextContent(
      'Digite o código enviado por SMS para +55 (41) 99999-9999.',
    );
  });

  it('shows what it is doing while the code is requested, with every control held', async () => {
    const reply = deferred();
    shell.answer('request_whatsapp_code', () => reply.promise);
    mount();
    await typePhone('41999999999');
    await send();
    expect(screen.getByRole('status')).toHaveTextContent('Enviando código por WhatsApp…');
    expect(phoneField()).toBeDisabled();
    expect(screen.getByRole('radio', { name: 'SMS' })).toBeDisabled();
    expect(sendButton()).toBeDisabled();
    reply.resolve(sampleChallenge());
    await settle();
    expect(screen.getByRole('heading', { name: 'Confira seu WhatsApp' })).toBeInTheDocument();
  });
});

describe('code view', () => {
  async function codeRequested(): Promise<ReturnType<typeof mount>> {
    const mounted = mount();
    await typePhone('41999999999');
    await send();
    return mounted;
  }

  it('verifies six digits with the held challenge and hands the session on', async () => {
    const { onauthenticated } = await codeRequested();
    await typeCode('12 34-56');
    expect(codeField()).toHaveValue('123456');
    await send();
    expect(shell.calls.at(-1)).toEqual({
      command: 'verify_whatsapp_code',
      args: { input: { challengeId: CHALLENGE_ID, code: '123456' } },
    });
    expect(onauthenticated).toHaveBeenCalledWith(sessionView());
  });

  it.each([
    ['12345', false],
    ['123456', true],
    ['1234567', true], // the seventh digit is dropped
  ])('sends the code %s: %s', async (typed, enabled) => {
    await codeRequested();
    await typeCode(typed);
    expect(codeField().value.length).toBeLessThanOrEqual(6);
    expect(sendButton()).toHaveProperty('disabled', !enabled);
  });

  it('stops accepting the code once it expires, until a new one is requested', async () => {
    await codeRequested();
    await typeCode('123456');
    expect(screen.getByText('O código é válido por 5 minutos.')).toBeInTheDocument();
    await advance(299_750);
    expect(sendButton()).toBeEnabled();
    await advance(250);
    expect(screen.getByText('Código expirado. Solicite outro abaixo.')).toBeInTheDocument();
    expect(sendButton()).toBeDisabled();

    shell.answer('request_whatsapp_code', () => sampleChallenge(60, 300, OTHER_CHALLENGE_ID));
    await fireEvent.click(screen.getByRole('button', { name: 'Reenviar código' }));
    await settle();
    expect(codeField()).toHaveValue('');
    expect(screen.getByText('O código é válido por 5 minutos.')).toBeInTheDocument();
    await typeCode('654321');
    await send();
    expect(shell.calls.at(-1)?.args).toEqual({ input: { challengeId: OTHER_CHALLENGE_ID, code: '654321' } });
  });

  it('counts the resend wait down in whole seconds', async () => {
    await codeRequested();
    const resend = () => screen.getByRole('button', { name: /^Reenviar/ });
    expect(resend()).toHaveTextContent('Reenviar em 60s');
    expect(resend()).toBeDisabled();
    await advance(250);
    expect(resend()).toHaveTextContent('Reenviar em 60s'); // 59.75 s round up
    await advance(59_000);
    expect(resend()).toHaveTextContent('Reenviar em 1s');
    await advance(750);
    expect(resend()).toHaveTextContent('Reenviar código');
    expect(resend()).toBeEnabled();
  });

  it('keeps the wait with the number when the number is changed', async () => {
    await codeRequested();
    await fireEvent.click(screen.getByRole('button', { name: 'Alterar Número' }));
    expect(phoneField()).toHaveValue('(41) 99999-9999');
    expect(screen.getByRole('status')).toHaveTextContent('Solicite outro código em 60s.');
    expect(sendButton()).toBeDisabled();

    await typePhone('41988887777');
    expect(screen.queryByText(/Solicite outro código/)).toBeNull();
    expect(sendButton()).toBeEnabled();

    await typePhone('41999999999');
    await advance(30_000);
    expect(screen.getByRole('status')).toHaveTextContent('Solicite outro código em 30s.');
    await advance(30_000);
    expect(sendButton()).toBeEnabled();
  });

  it('sends one new code however often "Reenviar código" is pressed while it is on its way', async () => {
    await codeRequested();
    await advance(60_000);
    const reply = deferred();
    shell.answer('request_whatsapp_code', () => reply.promise);
    const resend = screen.getByRole('button', { name: 'Reenviar código' });
    await fireEvent.click(resend);
    await fireEvent.click(resend);
    // The busy line names the view it is in: this is still the code view.
    expect(screen.getByRole('status')).toHaveTextContent('Verificando seu acesso…');
    reply.resolve(sampleChallenge(90));
    await settle();
    expect(shell.calls.filter((call) => call.command === 'request_whatsapp_code')).toHaveLength(2);
    expect(screen.getByRole('button', { name: /^Reenviar/ })).toHaveTextContent('Reenviar em 90s');
  });

  it('keeps the form as it was when the verification fails', async () => {
    await codeRequested();
    shell.answer(
      'verify_whatsapp_code',
      () => new Rejection({ code: 'invalid_code', message: 'Código incorreto.' }),
    );
    await typeCode('123456');
    await send();
    expect(screen.getByRole('alert')).toHaveTextContent('Código incorreto.');
    expect(codeField()).toHaveValue('123456');
    expect(sendButton()).toBeEnabled();
  });
});

describe('for a screen reader', () => {
  it('gives the focus back to the refused code, invalid and described by the refusal until it changes', async () => {
    mount();
    await typePhone('41999999999');
    await send();
    const reply = deferred();
    shell.answer('verify_whatsapp_code', () => reply.promise);
    await typeCode('123456');
    codeField().focus();
    await fireEvent.submit(codeField().form!);
    // The field is disabled while the code is checked: the browser moves the focus to the body.
    expect(codeField()).toBeDisabled();
    codeField().blur();
    reply.reject({ code: 'invalid_code', message: 'Código incorreto.' });
    await settle();
    await waitFor(() => expect(document.activeElement).toBe(codeField()));
    expect(codeField()).toHaveAttribute('aria-invalid', 'true');
    expect(codeField()).toHaveAccessibleDescription(/^Código incorreto\. O código é válido por 5 minutos\.$/);
    await typeCode('12345');
    expect(codeField()).not.toHaveAttribute('aria-invalid');
    expect(codeField()).toHaveAccessibleDescription('O código é válido por 5 minutos.');
  });

  it("shows each view's send button as an element of its own, named by its text", async () => {
    mount();
    const whatsapp = sendButton();
    await fireEvent.click(screen.getByRole('radio', { name: 'SMS' }));
    const sms = screen.getByRole('button', { name: 'Receber código por SMS' });
    expect(sms).not.toBe(whatsapp);
    expect(whatsapp.isConnected).toBe(false);
    await typePhone('41999999999');
    await send();
    const confirm = screen.getByRole('button', { name: 'Confirmar código' });
    expect(confirm).not.toBe(sms);
    expect(sms.isConnected).toBe(false);
  });
});

describe('alerts and locks', () => {
  it.each<[string, Partial<{ secureStoreMessage: string; sessionNotice: string }>, string, string]>([
    [
      'the notice of a refused session, plain',
      { sessionNotice: 'Entre novamente para continuar.' },
      'status',
      'Entre novamente para continuar.',
    ],
    [
      'an unavailable store, destructive',
      { secureStoreMessage: 'Cofre indisponível.' },
      'alert',
      'Cofre indisponível.',
    ],
    [
      'the store before the notice',
      { secureStoreMessage: 'Cofre indisponível.', sessionNotice: 'Entre novamente.' },
      'alert',
      'Cofre indisponível.',
    ],
  ])('shows %s', (_label, props, role, text) => {
    mount(props);
    expect(screen.getByRole(role)).toHaveTextContent(text);
    expect(screen.getAllByText(/Entre novamente|Cofre/)).toHaveLength(1);
  });

  it('puts a request failure above everything else', async () => {
    mount({ sessionNotice: 'Entre novamente para continuar.' });
    shell.answer('request_whatsapp_code', () => new Rejection(NETWORK_ERROR));
    await typePhone('41999999999');
    await send();
    expect(screen.getByRole('alert')).toHaveTextContent(NETWORK_ERROR.message);
    expect(screen.queryByText('Entre novamente para continuar.')).toBeNull();
    expect(phoneField()).toHaveValue('(41) 99999-9999');
  });

  it('locks the whole form while the credential store is unavailable', async () => {
    mount({ secureStoreMessage: 'Cofre indisponível.' });
    expect(phoneField()).toBeDisabled();
    expect(screen.getByRole('radio', { name: 'WhatsApp' })).toBeDisabled();
    expect(screen.getByRole('radio', { name: 'SMS' })).toBeDisabled();
    expect(sendButton()).toBeDisabled();
    sendButton().closest('form')?.requestSubmit();
    await settle();
    expect(shell.calls).toEqual([]);
  });
});

describe('a screen that is gone', () => {
  it('ignores a verification that answers after it was closed', async () => {
    const { onauthenticated, unmount } = mount();
    await typePhone('41999999999');
    await send();
    const reply = deferred();
    shell.answer('verify_whatsapp_code', () => reply.promise);
    await typeCode('123456');
    await send();
    unmount();
    reply.resolve(sessionView());
    await settle();
    expect(onauthenticated).not.toHaveBeenCalled();
  });
});
