import { describe, expect, it } from 'vitest';
import { usePages } from './support/harness';
import {
  CHALLENGE_ID,
  NETWORK_ERROR,
  OTHER_CHALLENGE_ID,
  sampleChallenge,
  sampleProfile,
  schemaReply,
  sessionView,
  UNAUTHORIZED_ERROR,
} from './support/records';

const pages = usePages('signin');

const signedOut = {
  bootstrap_session: { ok: { status: 'loggedOut' } },
  request_whatsapp_code: { ok: sampleChallenge() },
  request_sms_code: { ok: sampleChallenge() },
  verify_whatsapp_code: { ok: sessionView() },
  get_me: { ok: sampleProfile() },
  get_report_schema: { ok: schemaReply() },
};

describe('boot', () => {
  it('shows the splash while the session is resumed, then the sign-in', async () => {
    const app = await pages.open({ ...signedOut, bootstrap_session: { hold: 'boot' } });
    await app.page.getByText('Sincronizando seu ambiente de trabalho…').waitFor();
    await app.shot('splash');
    await app.release('boot', { ok: { status: 'loggedOut' } });
    await app.page.getByLabel('Celular com DDD').waitFor();
    expect(app.problems).toEqual([]);
  });

  it('offers a retry after a failed start', async () => {
    const app = await pages.open({
      ...signedOut,
      bootstrap_session: [
        { error: NETWORK_ERROR },
        { ok: { status: 'authenticated', session: sessionView() } },
      ],
    });
    const panel = app.page.getByRole('alert');
    await panel.getByText(NETWORK_ERROR.message).waitFor();
    await app.shot('boot-error');
    // The retry has the focus, so the keyboard alone gets out.
    await app.page.keyboard.press('Enter');
    await app.page.getByRole('heading', { name: 'Autorizar envio de dados à IA' }).waitFor();
  });

  it('locks the form while the credential store is unavailable', async () => {
    const app = await pages.open({
      ...signedOut,
      bootstrap_session: {
        ok: {
          status: 'secureStoreUnavailable',
          message: 'O cofre de senhas do sistema não respondeu. Reinicie o computador.',
        },
      },
    });
    await app.page
      .getByRole('alert')
      .getByText('O cofre de senhas do sistema não respondeu.', { exact: false })
      .waitFor();
    expect(await app.page.getByLabel('Celular com DDD').isDisabled()).toBe(true);
    expect(await app.page.getByRole('radio', { name: 'SMS' }).isDisabled()).toBe(true);
    await app.shot('secure-store-unavailable');
  });

  it('comes back to the sign-in with a notice when the session is refused', async () => {
    const app = await pages.open({
      ...signedOut,
      bootstrap_session: { ok: { status: 'authenticated', session: sessionView() } },
      get_me: { error: UNAUTHORIZED_ERROR },
    });
    await app.page.getByRole('status').getByText(UNAUTHORIZED_ERROR.message).waitFor();
    await app.shot('session-notice');
  });
});

describe('sign-in by phone', () => {
  it('goes from a pasted number to a verified code with the keyboard alone', async () => {
    const app = await pages.open({ ...signedOut, request_whatsapp_code: { hold: 'request' } });
    const { page } = app;
    const phone = page.getByLabel('Celular com DDD');
    await phone.waitFor();
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('login-phone');
    await page.keyboard.insertText('+55 (41) 99876-5432');
    expect(await phone.inputValue()).toBe('(41) 99876-5432');
    await app.shot('number-whatsapp');

    await page.keyboard.press('Tab');
    await page.keyboard.press('ArrowRight');
    expect(await page.getByRole('radio', { name: 'SMS' }).getAttribute('aria-checked')).toBe('true');
    await page.getByText('Seu telefone será enviado à Twilio', { exact: false }).waitFor();
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');

    await page.getByText('Enviando código por WhatsApp…').waitFor();
    await app.shot('requesting');
    await app.release('request', { ok: sampleChallenge() });

    await page.getByRole('heading', { name: 'Confira seu WhatsApp' }).waitFor();
    expect(await page.getByText('Digite o código enviado').textContent()).toContain(
      'Digite o código enviado por WhatsApp para +55 (41) 99876-5432.',
    );
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('login-code');
    await page.keyboard.type('12a3456');
    expect(await page.getByLabel('Código de verificação').inputValue()).toBe('123456');
    await app.shot('code');
    await app.answer('verify_whatsapp_code', { hold: 'verify' });
    await page.keyboard.press('Enter');
    await page.getByText('Verificando seu acesso…').waitFor();
    await app.shot('verifying');
    await app.release('verify', { ok: sessionView() });
    await page.getByRole('heading', { name: 'Autorizar envio de dados à IA' }).waitFor();

    expect((await app.calls()).map(({ command, args }) => [command, args])).toEqual([
      ['bootstrap_session', {}],
      ['page_copy', {}],
      ['request_whatsapp_code', { input: { purpose: 'phone_access', phoneE164: '+5541998765432' } }],
      ['verify_whatsapp_code', { input: { challengeId: CHALLENGE_ID, code: '123456' } }],
      ['watch_session_notices', { events: { __channel__: expect.any(Number) } }],
      ['get_me', {}],
      ['get_report_schema', {}],
    ]);
    expect(app.problems).toEqual([]);
  });

  it('shows a refused code above the form and keeps what was typed', async () => {
    const app = await pages.open({
      ...signedOut,
      verify_whatsapp_code: {
        error: { code: 'invalid_code', message: 'Código incorreto. Confira e tente de novo.' },
      },
    });
    const { page } = app;
    await page.getByRole('radio', { name: 'SMS' }).click();
    await page.getByLabel('Celular com DDD').fill('41999998888');
    await page.getByRole('button', { name: 'Receber código por SMS' }).click();
    await page.getByRole('heading', { name: 'Confira seu SMS' }).waitFor();
    await page.getByLabel('Código de verificação').fill('654321');
    await page.getByRole('button', { name: 'Confirmar código' }).click();
    await page.getByRole('alert').getByText('Código incorreto. Confira e tente de novo.').waitFor();
    expect(await page.getByLabel('Código de verificação').inputValue()).toBe('654321');
    await app.shot('code-refused');
    expect((await app.calls('request_sms_code')).length).toBe(1);
    expect((await app.calls('verify_whatsapp_code'))[0]?.args).toEqual({
      input: { challengeId: CHALLENGE_ID, code: '654321' },
    });
  });

  it('makes each number wait for its own resend', async () => {
    const app = await pages.open(signedOut, { pausedClock: true });
    const { page } = app;
    const send = page.getByRole('button', { name: 'Receber código por WhatsApp' });
    await page.getByLabel('Celular com DDD').fill('41999999999');
    await send.click();
    const resend = page.getByRole('button', { name: /^Reenviar/ });
    expect(await resend.textContent()).toContain('Reenviar em 60s');
    expect(await resend.isDisabled()).toBe(true);
    await page.clock.runFor(30_000);
    expect(await resend.textContent()).toContain('Reenviar em 30s');
    await app.shot('resend-wait');

    await page.getByRole('button', { name: 'Alterar Número' }).click();
    await page.getByText('Solicite outro código em 30s.').waitFor();
    expect(await send.isDisabled()).toBe(true);
    await app.shot('number-waiting');

    await page.getByLabel('Celular com DDD').fill('41988887777');
    expect(await send.isEnabled()).toBe(true);
    await page.getByLabel('Celular com DDD').fill('41999999999');
    expect(await send.isDisabled()).toBe(true);
    await page.clock.runFor(30_000);
    expect(await send.isEnabled()).toBe(true);
    await send.click();
    await page.getByRole('heading', { name: 'Confira seu WhatsApp' }).waitFor();
    expect((await app.calls('request_whatsapp_code')).length).toBe(2);
  });

  it('refuses an expired code until a new one is requested', async () => {
    const app = await pages.open(
      {
        ...signedOut,
        request_whatsapp_code: [
          { ok: sampleChallenge(60, 300) },
          { ok: sampleChallenge(60, 300, OTHER_CHALLENGE_ID) },
        ],
      },
      { pausedClock: true },
    );
    const { page } = app;
    await page.getByLabel('Celular com DDD').fill('41999999999');
    await page.getByRole('button', { name: 'Receber código por WhatsApp' }).click();
    await page.getByLabel('Código de verificação').fill('123456');
    const confirm = page.getByRole('button', { name: 'Confirmar código' });
    expect(await confirm.isEnabled()).toBe(true);
    await page.getByText('O código é válido por 5 minutos.').waitFor();

    await page.clock.runFor(300_000);
    await page.getByText('Código expirado. Solicite outro abaixo.').waitFor();
    expect(await confirm.isDisabled()).toBe(true);
    await app.shot('code-expired');

    await page.getByRole('button', { name: 'Reenviar código' }).click();
    await page.getByText('O código é válido por 5 minutos.').waitFor();
    expect(await page.getByLabel('Código de verificação').inputValue()).toBe('');
    await page.getByLabel('Código de verificação').fill('654321');
    await confirm.click();
    await page.getByRole('heading', { name: 'Autorizar envio de dados à IA' }).waitFor();
    expect((await app.calls('verify_whatsapp_code'))[0]?.args).toEqual({
      input: { challengeId: OTHER_CHALLENGE_ID, code: '654321' },
    });
  });
});
