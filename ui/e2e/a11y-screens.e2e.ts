import { afterAll, describe, expect, it } from 'vitest';
import { AuditTable } from './support/axe';
import { usePages, type AppPage } from './support/harness';
import type { Scenario } from './support/fakeHost';
import {
  compiledSchemaReply,
  NETWORK_ERROR,
  sampleChallenge,
  sampleProfile,
  sessionView,
  trainingState,
} from './support/records';

// axe-core on the screens before the shell and on the shell's routes, in chromium: a serious or
// critical finding (or a moderate one not accepted with its reason) fails the screen.

const pages = usePages('a11y');
const table = new AuditTable('screens-chromium');
afterAll(() => table.write());

const audit = (app: AppPage, screen: string) => table.audit(app.page, screen);

const signedOut: Scenario = {
  bootstrap_session: { ok: { status: 'loggedOut' } },
  request_whatsapp_code: { ok: sampleChallenge() },
  verify_whatsapp_code: {
    error: { code: 'invalid_code', message: 'Código incorreto. Confira e tente de novo.' },
  },
};

const PATIENT = {
  id: '3f2504e0-4f89-41d3-9a0c-0305e82c3301',
  full_name: 'Maria José Souza',
  cpf: '52998224725',
  birthdate: '1990-05-01',
  created_at: '2025-01-02T10:00:00Z',
  updated_at: '2025-01-02T10:00:00Z',
};

const incomplete = sampleProfile(
  { full_name: 'Ana', crm: null, crm_uf: null },
  { signature_configured: false },
);

function signedIn(profile: unknown = { ...sampleProfile(), clinics: [sampleProfile().clinic] }): Scenario {
  return {
    bootstrap_session: { ok: { status: 'authenticated', session: sessionView() } },
    get_me: { ok: profile },
    get_report_schema: { ok: compiledSchemaReply() },
    get_training: { ok: trainingState('obstetrico2_tri') },
    get_report_history: { ok: { reports: [] } },
    search_patients: { ok: { patients: [PATIENT] } },
    logout: { ok: null },
  };
}

const menu = (app: AppPage) => app.page.getByRole('complementary', { name: 'Menu do Quillora' });

async function goTo(app: AppPage, label: string, title = label, inSettings = false): Promise<void> {
  if (inSettings) await menu(app).getByRole('link', { name: label }).click();
  else await menu(app).getByRole('button', { name: label }).click();
  await app.page.getByRole('heading', { level: 1, name: title }).waitFor();
  await app.page.mouse.move(900, 400);
}

describe('before the shell', { timeout: 120_000 }, () => {
  it('boot error', async () => {
    const app = await pages.open({ ...signedOut, bootstrap_session: { error: NETWORK_ERROR } });
    await app.page.getByText(NETWORK_ERROR.message).waitFor();
    await audit(app, 'boot error');
  });

  it('sign-in: the number, the code and a refused code', async () => {
    const app = await pages.open(signedOut);
    const { page } = app;
    await page.getByLabel('Celular com DDD').waitFor();
    await audit(app, 'sign-in: number');
    await page.getByLabel('Celular com DDD').fill('41999998888');
    await page.getByRole('button', { name: 'Receber código por WhatsApp' }).click();
    await page.getByLabel('Código de verificação').waitFor();
    await audit(app, 'sign-in: code');
    await page.getByLabel('Código de verificação').fill('654321');
    await page.getByRole('button', { name: 'Confirmar código' }).click();
    await page.getByRole('alert').getByText('Código incorreto.', { exact: false }).waitFor();
    await audit(app, 'sign-in: refused code');
  });

  it('consent and profile set-up', async () => {
    const app = await pages.open(signedIn(incomplete));
    const { page } = app;
    await page.getByRole('heading', { name: 'Autorizar envio de dados à IA' }).waitFor();
    await audit(app, 'consent');
    await page.getByRole('button', { name: 'Autorizar envio à IA e continuar' }).click();
    await page.getByRole('heading', { name: 'Configure seu perfil' }).waitFor();
    await page
      .getByText(
        'Para continuar, falta o nome completo (nome e sobrenome), o número do CRM, o estado do CRM e a assinatura.',
      )
      .waitFor();
    await audit(app, 'profile set-up');
  });
});

describe('the shell', { timeout: 120_000 }, () => {
  async function inShell(overrides: Scenario = {}): Promise<AppPage> {
    const app = await pages.open({ ...signedIn(), ...overrides });
    await app.page.getByRole('button', { name: 'Autorizar envio à IA e continuar' }).click();
    await app.page.getByRole('region', { name: 'Resumo da conta' }).waitFor();
    return app;
  }

  it('home, new report and the clinic step, the focus on each new screen’s title', async () => {
    const app = await inShell();
    const { page } = app;
    const focused = () => page.evaluate(() => document.activeElement?.id);
    // The consent has gone: keyboard and screen reader go on from the shell's title.
    expect(await focused()).toBe('screen-title');
    await audit(app, 'home');
    await page.getByRole('button', { name: /Novo laudo.*Escreva, dite ou capture imagens/ }).focus();
    await page.keyboard.press('Enter');
    await page.getByRole('list', { name: 'Tipos de laudo' }).waitFor();
    expect(await focused()).toBe('screen-title');
    await audit(app, 'new report');
    await page.getByRole('button', { name: 'Obstétrico 2º/3º trim.' }).click();
    await page.getByRole('heading', { level: 2, name: 'Clínica' }).waitFor();
    await audit(app, 'clinic step');
  });

  it('a history and patients of 3,000: the keys reach the last row, and axe finds nothing', async () => {
    const id = (index: number) => `3f2504e0-4f89-41d3-9a0c-${index.toString().padStart(12, '0')}`;
    const reports = Array.from({ length: 3000 }, (_, index) => ({
      id: id(index),
      report_kind: 'obstetrico2_tri',
      ga_display: `${20 + (index % 18)}s`,
      charged_cents: 1490,
      month_sequence: 1 + (index % 400),
      created_at: '2026-03-10T13:30:00Z',
      supersedes: null,
      rectification: null,
      ruleset_version: '2026.1',
    }));
    const patients = reports.map((_, index) => ({
      ...PATIENT,
      id: id(index),
      full_name: `Paciente ${index + 1}`,
    }));
    const app = await inShell({
      get_report_history: { ok: { reports } },
      search_patients: { ok: { patients } },
    });
    const { page } = app;
    const place = () =>
      page.evaluate(() => document.activeElement?.closest('li')?.getAttribute('aria-posinset') ?? null);
    await goTo(app, 'Histórico');
    // The pointer off the rows: a row under it shows its hover colours, audited apart.
    await page.mouse.move(900, 8);
    await page.getByRole('region', { name: 'Laudos emitidos' }).getByRole('button').first().focus();
    expect(await page.locator('li[aria-setsize="3000"]').count()).toBeLessThan(60);
    await audit(app, 'history: 3,000 reports');
    // A row under the pointer keeps its texts readable on the hover fill.
    await page.getByRole('region', { name: 'Laudos emitidos' }).locator('li').first().hover();
    await audit(app, 'history: a row under the pointer');
    await page.mouse.move(900, 8);
    await page.keyboard.press('End');
    await expect.poll(place).toBe('3000');
    await page.keyboard.press('PageUp');
    await expect.poll(async () => Number(await place())).toBeLessThan(3000);
    await audit(app, 'history: 3,000 reports, at the end');

    await goTo(app, 'Pacientes');
    await page.mouse.move(900, 8);
    await page.getByText('Paciente 1', { exact: true }).waitFor();
    await page.getByRole('button', { name: /^Ações de Paciente 1,/ }).focus();
    await page.keyboard.press('End');
    await expect.poll(place).toBe('3000');
    await audit(app, 'patients: 3,000, at the end');
    await page.keyboard.press('Enter');
    await page.getByRole('menuitem', { name: 'Editar dados' }).waitFor();
    await page.keyboard.press('Escape');
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label')))
      .toMatch(/^Ações de Paciente 3000,/);
  });

  it('history, its failure, patients, clinics, settings and training', async () => {
    const app = await inShell({
      get_report_history: [{ error: NETWORK_ERROR }, { ok: { reports: [] } }],
    });
    const { page } = app;
    await goTo(app, 'Histórico');
    await page.getByText(NETWORK_ERROR.message).waitFor();
    await audit(app, 'history: failure');
    await page.getByRole('button', { name: 'Atualizar histórico' }).click();
    await page.getByText('Nenhum laudo emitido ainda.').waitFor();
    await audit(app, 'history');

    await goTo(app, 'Pacientes');
    await page.getByText(PATIENT.full_name).waitFor();
    await audit(app, 'patients');
    await page.getByRole('button', { name: 'Nova paciente' }).click();
    await page.getByRole('dialog').waitFor();
    await audit(app, 'dialog: new patient');
    await page.keyboard.press('Escape');
    await page.getByRole('dialog').waitFor({ state: 'detached' });

    await goTo(app, 'Configurações', 'Perfil');
    await audit(app, 'settings');
    await page.getByRole('button', { name: 'Excluir minha conta' }).click();
    await page.getByRole('alertdialog').or(page.getByRole('dialog')).waitFor();
    await audit(app, 'dialog: delete account');
    await page.keyboard.press('Escape');

    await menu(app).hover();
    await goTo(app, 'Clínicas', 'Clínicas', true);
    await audit(app, 'clinics');
    await menu(app).hover();
    await goTo(app, 'Treinamento', 'Treinamento', true);
    await audit(app, 'training');
  });
});
