import { describe, expect, it } from 'vitest';
import { usePages, type AppPage } from './support/harness';
import { NETWORK_ERROR, sampleProfile, schemaReply, sessionView } from './support/records';

const pages = usePages('shell');

async function inShell(overrides: Record<string, unknown> = {}): Promise<AppPage> {
  const app = await pages.open({
    bootstrap_session: { ok: { status: 'authenticated', session: sessionView() } },
    get_me: { ok: sampleProfile() },
    get_report_schema: { ok: schemaReply() },
    logout: { ok: null },
    ...overrides,
  } as never);
  await app.page.getByRole('button', { name: 'Autorizar envio à IA e continuar' }).click();
  await app.page.getByRole('region', { name: 'Resumo da conta' }).waitFor();
  return app;
}

const isOpen = (app: AppPage) =>
  app.page
    .getByRole('complementary', { name: 'Menu do Quillora' })
    .evaluate((aside) => aside.hasAttribute('data-open'));

describe('shell', () => {
  it('navigates every route from the sidebar, which opens over the content', async () => {
    const app = await inShell();
    const { page } = app;
    const menu = page.getByRole('complementary', { name: 'Menu do Quillora' });
    await app.shot('home');
    expect(await isOpen(app)).toBe(false);

    await menu.hover();
    expect(await isOpen(app)).toBe(true);
    await app.shot('sidebar-open');

    const visits: Array<[string, string, string]> = [
      ['Novo laudo', 'new-report', 'Escolha o tipo de exame para começar.'],
      ['Histórico', 'history', 'Atualizar histórico'],
      ['Pacientes', 'patients', 'Cadastros de pacientes'],
    ];
    for (const [label, name, shown] of visits) {
      await menu.getByRole('button', { name: label }).click();
      await page.getByRole('heading', { level: 1, name: label }).waitFor();
      await page.getByText(shown).waitFor();
      expect(await menu.getByRole('button', { name: label }).getAttribute('aria-current')).toBe('page');
      await page.mouse.move(900, 400);
      await app.shot(name);
      await menu.hover();
    }

    await menu.getByRole('button', { name: 'Configurações' }).click();
    await page.getByRole('heading', { level: 1, name: 'Perfil' }).waitFor();
    await menu.hover();
    expect(await page.locator('#settings-navigation').isVisible()).toBe(true);
    await app.shot('settings-group');
    await menu.getByRole('link', { name: 'Clínicas' }).click();
    await page.getByRole('heading', { level: 1, name: 'Clínicas' }).waitFor();
    await menu.getByRole('link', { name: 'Treinamento' }).click();
    await page.getByRole('heading', { level: 1, name: 'Treinamento' }).waitFor();
    expect(new URL(page.url()).hash).toBe('');
    await menu.getByRole('button', { name: 'Início' }).click();
    await page.getByRole('region', { name: 'Resumo da conta' }).waitFor();
    expect(await page.locator('#settings-navigation').count()).toBe(0);

    await page.mouse.move(900, 400);
    expect(await isOpen(app)).toBe(false);
    expect(app.problems).toEqual([]);
  });

  it('works from the keyboard: skip link, focus into the menu, Ctrl+B', async () => {
    const app = await inShell();
    const { page } = app;
    // The consent handed the focus to the screen's title; from the top of the page, the skip link comes first.
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('screen-title');
    await page.evaluate(() => {
      const root = document.documentElement;
      root.tabIndex = -1;
      root.focus();
      root.removeAttribute('tabindex');
    });
    await page.keyboard.press('Tab');
    const skip = page.getByRole('link', { name: 'Ir para o conteúdo principal' });
    expect(await skip.evaluate((link) => link === document.activeElement)).toBe(true);
    expect(await skip.isVisible()).toBe(true);
    await app.shot('skip-link');

    await page.keyboard.press('Tab');
    expect(await isOpen(app)).toBe(true);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await app.shot('sidebar-keyboard');
    await page.keyboard.press('Enter'); // "Pacientes"
    await page.getByRole('heading', { level: 1, name: 'Pacientes' }).waitFor();
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('screen-title');
    expect(await isOpen(app)).toBe(false);

    await page.keyboard.press('Control+b');
    expect(await isOpen(app)).toBe(true);
    await page.keyboard.press('Control+b');
    expect(await isOpen(app)).toBe(false);
  });

  it('signs out from the settings and asks for the consent at the next sign-in', async () => {
    const app = await inShell({
      request_whatsapp_code: {
        ok: {
          challenge_id: '9b2f6c1e-1a2b-4c3d-8e4f-a1b2c3d4e5f6',
          expires_in_seconds: 300,
          resend_after_seconds: 60,
          phone_hint: 'x',
        },
      },
      verify_whatsapp_code: { ok: sessionView() },
    });
    const { page } = app;
    await page
      .getByRole('complementary', { name: 'Menu do Quillora' })
      .getByRole('button', { name: 'Configurações' })
      .click();
    const signOut = page.locator('#screen-actions').getByRole('button', { name: 'Sair da conta' });
    await signOut.waitFor();
    await page.mouse.move(900, 300);
    await app.shot('settings');
    await signOut.click();
    await page.getByLabel('Celular com DDD').fill('41999999999');
    await page.getByRole('button', { name: 'Receber código por WhatsApp' }).click();
    await page.getByLabel('Código de verificação').fill('123456');
    await page.getByRole('button', { name: 'Confirmar código' }).click();
    await page.getByRole('heading', { name: 'Autorizar envio de dados à IA' }).waitFor();
  });

  it('shows a save that failed after its screen was left above the screen then open, until closed', async () => {
    const app = await inShell({
      update_profile: { hold: 'profile' },
      search_patients: { ok: { patients: [] } },
    });
    const { page } = app;
    const menu = page.getByRole('complementary', { name: 'Menu do Quillora' });
    await menu.getByRole('button', { name: 'Configurações' }).click();
    await page.getByLabel('Nome completo').fill('Ana Beatriz Souza Lima');
    await page.locator('#screen-actions').getByRole('button', { name: 'Salvar' }).click();
    await menu.getByRole('button', { name: 'Pacientes' }).click();
    await page.getByRole('heading', { level: 1, name: 'Pacientes' }).waitFor();
    expect(await app.release('profile', { error: NETWORK_ERROR })).toBe(true);

    const notice = page.getByRole('alert').filter({ hasText: 'Seus dados não foram salvos' });
    await notice.waitFor();
    expect(await notice.textContent()).toContain(NETWORK_ERROR.message);
    await page.mouse.move(900, 400);
    await app.shot('save-notice');
    // Closed from the keyboard.
    await notice.getByRole('button', { name: 'Fechar aviso' }).focus();
    await page.keyboard.press('Enter');
    await notice.waitFor({ state: 'detached' });
  });

  it('shows the embedded-catalogue banner and its retry', async () => {
    const app = await inShell({
      get_report_schema: [{ ok: schemaReply('bundle') }, { error: NETWORK_ERROR }, { hold: 'catalogue' }],
    });
    const { page } = app;
    const retry = page.getByRole('button', { name: 'Tentar atualizar catálogo' });
    await page.getByText('Usando o catálogo de formulários embarcado.', { exact: false }).waitFor();
    await app.shot('catalogue-banner');
    await retry.click();
    await page.getByText(NETWORK_ERROR.message).waitFor();
    await app.shot('catalogue-failed');
    await retry.click();
    const updating = page.getByRole('button', { name: 'Atualizando…' });
    await updating.waitFor();
    expect(await updating.isDisabled()).toBe(true);
    await app.release('catalogue', { ok: schemaReply('network') });
    await page
      .getByText('Usando o catálogo de formulários embarcado.', { exact: false })
      .waitFor({ state: 'detached' });
  });

  it('fits a small window', async () => {
    const app = await pages.open(
      {
        bootstrap_session: { ok: { status: 'authenticated', session: sessionView() } },
        get_me: {
          ok: sampleProfile(
            {},
            {
              account: {
                monthly_cents: 0,
                next_report_cents: 0,
                plan_code: 'cortesia',
                plan_name: 'Cortesia',
              },
            },
          ),
        },
        get_report_schema: { ok: schemaReply('bundle') },
      },
      { viewport: { width: 900, height: 620 } },
    );
    await app.page.getByRole('button', { name: 'Autorizar envio à IA e continuar' }).click();
    await app.page.getByText('Gratuito', { exact: true }).waitFor();
    await app.shot('home-small-free');
    const overflow = await app.page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
    expect(overflow).toBe(false);
  });
});
