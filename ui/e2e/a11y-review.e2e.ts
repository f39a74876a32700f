import { afterAll, describe, expect, it } from 'vitest';
import { FULL_FMF } from './form-page/fullFmf';
import { AuditTable } from './support/axe';
import { usePages, type AppPage } from './support/harness';
import type { Scenario } from './support/fakeHost';
import { reportPdf } from './support/pdfFixture';
import {
  compiledSchemaReply,
  issuedReport,
  notReady,
  sampleProfile,
  sessionView,
  trainingState,
} from './support/records';

// axe-core on the review's screens in chromium: a written report on its paper, a form
// rectification with its results, a local error and the service's issues, the final review and
// its failed emissions, the issued PDF in the viewer and the review's dialogs.

const pages = usePages('a11y-review');
const table = new AuditTable('review-chromium');
afterAll(() => table.write());

const audit = (app: AppPage, screen: string) => table.audit(app.page, screen);

const REPORT_ID = '9b2f6c1e-1a2b-4c3d-8e4f-a1b2c3d4e5f6';
const PATIENT = {
  id: '3f2504e0-4f89-41d3-9a0c-0305e82c3301',
  full_name: 'Maria José Souza',
  cpf: '52998224725',
  birthdate: '1990-05-01',
  created_at: '2025-01-02T10:00:00Z',
  updated_at: '2025-01-02T10:00:00Z',
};

// The account's obstetric report issued from the form, as the demo service seeds it.
const revision = {
  report_id: REPORT_ID,
  report_kind: 'obstetrico2_tri',
  patient: PATIENT,
  context: {
    report_kind: 'obstetrico2_tri',
    patient_id: PATIENT.id,
    patient_name: PATIENT.full_name,
    patient_birthdate_iso: PATIENT.birthdate,
    exam_date_iso: '2026-03-02',
    ga_weeks: 28,
    ga_days: 2,
    technical: { indication: 'growth_and_vitality', route: ['transabdominal'], transducer: ['convexo'] },
  },
  extracted: {
    exam_date_iso_extracted: '2026-03-02',
    dating_source: 'informed',
    ga_weeks_extracted: 28,
    ga_days_extracted: 2,
    numero_fetos: 1,
    bcf: 142,
    bpd: 71.5,
    hc: 262.0,
    ac: 238.4,
    fl: 53.1,
    placenta_posicao: 'anterior',
    mbv_mm: 52.0,
  },
  conclusion_override: 'Gestação tópica, feto único, vivo, com biometria compatível com 28 semanas e 2 dias.',
  clinic: null,
};

const historyEntry = {
  id: REPORT_ID,
  report_kind: 'obstetrico2_tri',
  ga_display: '28s 2d',
  charged_cents: 1490,
  month_sequence: 1,
  created_at: '2026-03-02T13:30:00Z',
  supersedes: null,
  rectification: null,
  ruleset_version: '2026.1',
};

const issue = (field: string, message: string, severity: 'warning' | 'error' = 'error') => ({
  severity,
  field,
  message,
  source_id: `rule.${field}`,
  obligation_level: 'required',
  applicability: 'always',
  policy: 'block',
  target: { route: 'review', field_keys: [field] },
});

const PDF_HOST = 'http://quillora-pdf.localhost';
const copy = {
  handle: '0f8fad5b-d9cb-469f-a165-70867728950f',
  url: `${PDF_HOST}/0f8fad5b-d9cb-469f-a165-70867728950f`,
  reportId: REPORT_ID,
  fileName: `laudo-${REPORT_ID}.pdf`,
  chargedCents: null,
  balanceCents: null,
};

function scenario(overrides: Scenario = {}): Scenario {
  const profile = sampleProfile();
  return {
    bootstrap_session: { ok: { status: 'authenticated', session: sessionView() } },
    get_me: { ok: { ...profile, clinics: [profile.clinic] } },
    get_report_schema: { ok: compiledSchemaReply() },
    get_training: { ok: trainingState('obstetrico2_tri') },
    get_report_history: { ok: { reports: [historyEntry] } },
    get_report_revision: { ok: revision },
    recalculate_report: {
      ok: { context: {}, fmf: FULL_FMF, calculation_status: { code: 'ready' }, derived_values: [] },
    },
    validate_report: { ok: notReady() },
    open_report_pdf: { ok: copy },
    discard_report_pdf: { ok: null },
    discard_worksheet_file: { ok: null },
    logout: { ok: null },
    ...overrides,
  };
}

async function inShell(overrides: Scenario = {}): Promise<AppPage> {
  const app = await pages.open(scenario(overrides), { viewport: { width: 1280, height: 900 } });
  // Every PDF the host would hand out is this one.
  await app.page
    .context()
    .route(`${PDF_HOST}/**`, (route) =>
      route.fulfill({ status: 200, contentType: 'application/pdf', body: reportPdf() }),
    );
  await app.page.getByRole('button', { name: 'Autorizar envio à IA e continuar' }).click();
  await app.page.getByRole('region', { name: 'Resumo da conta' }).waitFor();
  return app;
}

const menu = (app: AppPage) => app.page.getByRole('complementary', { name: 'Menu do Quillora' });
const actions = (app: AppPage) => app.page.locator('#screen-actions');

async function goTo(app: AppPage, label: string): Promise<void> {
  await menu(app).getByRole('button', { name: label }).click();
  await app.page.getByRole('heading', { level: 1, name: label }).waitFor();
  await app.page.mouse.move(900, 400);
}

async function settled(app: AppPage): Promise<void> {
  await app.page.getByText('Atualizando os cálculos…').waitFor({ state: 'detached' });
}

async function rectify(app: AppPage): Promise<void> {
  await goTo(app, 'Histórico');
  await app.page.getByRole('button', { name: 'Retificar laudo' }).click();
  await app.page.locator('#bpd').waitFor();
  await settled(app);
  const kind = app.page.getByLabel('Classificação da retificação');
  await kind.selectOption({ index: 1 });
}

async function dialog(app: AppPage, open: string, screen: string): Promise<void> {
  await actions(app).getByRole('button', { name: open, exact: true }).click();
  const shown = app.page.getByRole('dialog');
  await shown.waitFor();
  await audit(app, screen);
  await app.page.keyboard.press('Escape');
  await shown.waitFor({ state: 'detached' });
}

describe('the review', { timeout: 120_000 }, () => {
  it('a written report on its paper', async () => {
    const app = await inShell();
    await app.page.getByRole('button', { name: /Novo laudo.*Escreva, dite ou capture imagens/ }).click();
    await app.page.getByRole('button', { name: 'Obstétrico 2º/3º trim.' }).click();
    await app.page.getByRole('button', { name: 'Clínica Aurora' }).focus();
    await app.page.keyboard.press('Enter');
    await app.page.getByRole('textbox', { name: 'Laudo' }).waitFor();
    expect(await app.page.evaluate(() => document.activeElement?.id)).toBe('screen-title');
    await settled(app);
    await audit(app, 'document review');
  });

  it('a form rectification: results, a local error, the service issues and the dialogs', async () => {
    const app = await inShell({
      validate_report: { ok: { ready: false, issues: [issue('bcf', 'Informe o BCF entre 110 e 180 bpm.')] } },
    });
    const { page } = app;
    await rectify(app);
    await audit(app, 'form review: results');

    await page.locator('#bpd').fill('71,');
    await page.locator('#bpd-errors').getByText('Complete o valor numérico.').waitFor();
    // Said from the form's region as it appears, not only referenced by the input's description.
    expect(await page.getByRole('status', { name: 'Erros de preenchimento' }).textContent()).toContain(
      'Diâmetro biparietal: Complete o valor numérico.',
    );
    await audit(app, 'form review: local error');
    await page.locator('#bpd').fill('71,5');

    await actions(app).getByRole('button', { name: 'Conferir laudo' }).click();
    await page.getByText('Informe o BCF entre 110 e 180 bpm.').first().waitFor();
    await audit(app, 'form review: service issues');

    await dialog(app, 'Informação', 'dialog: add information');
    await dialog(app, 'Patologias', 'dialog: pathologies');
    await dialog(app, 'Referências', 'dialog: references');

    // The dictation's dialog while the host starts it, then the one that says why it stopped.
    await app.answer('start_dictation', { hold: 'dictation' });
    await page.getByRole('button', { name: 'Ditar conclusão' }).click();
    await page.getByRole('dialog', { name: 'Captura de voz' }).waitFor();
    await audit(app, 'dialog: dictation');
    expect(
      await app.release('dictation', {
        error: { code: 'microphone_unavailable', message: 'Nenhum microfone disponível.' },
      }),
    ).toBe(true);
    const stopped = page.getByRole('dialog', { name: 'Ditado interrompido' });
    await stopped.waitFor();
    await audit(app, 'dialog: dictation stopped');
    await page.keyboard.press('Escape');
    await stopped.waitFor({ state: 'detached' });

    // A second rectification while this one is open asks first.
    await goTo(app, 'Histórico');
    await page.getByRole('button', { name: 'Retificar laudo' }).click();
    await page.getByRole('alertdialog').or(page.getByRole('dialog')).waitFor();
    await audit(app, 'dialog: leave the open review');
  });

  it('the final review and the issued PDF, then a copy from the history', async () => {
    const app = await inShell({
      validate_report: { ok: { ready: true, issues: [] } },
      generate_report: { ok: { ...issuedReport(), url: `${PDF_HOST}/${issuedReport().handle}` } },
    });
    const { page } = app;
    await rectify(app);
    await actions(app).getByRole('button', { name: 'Conferir laudo' }).click();
    await actions(app).getByRole('button', { name: 'Gerar PDF' }).waitFor();
    await audit(app, 'final review');

    await actions(app).getByRole('button', { name: 'Gerar PDF' }).click();
    await page.locator('canvas[aria-label="Página 1 do PDF"]').waitFor();
    await audit(app, 'PDF viewer: issued');
    await actions(app).getByRole('button', { name: 'Concluir' }).click();

    await goTo(app, 'Histórico');
    await page.getByRole('region', { name: 'Laudos emitidos' }).getByRole('button').first().focus();
    await page.keyboard.press('Enter');
    await page.locator('canvas[aria-label="Página 1 do PDF"]').waitFor();
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('screen-title');
    await audit(app, 'PDF viewer: copy');
    // The pages are one Tab stop on, and the keyboard scrolls them.
    const pdf = page.getByRole('region', { name: 'Visualização interna do PDF' });
    await page.keyboard.press('Tab');
    expect(await pdf.evaluate((area) => area === document.activeElement)).toBe(true);
    await page.keyboard.press('PageDown');
    await expect.poll(() => pdf.evaluate((area) => area.scrollTop)).toBeGreaterThan(0);
  });

  it('an emission left unconfirmed, then proved issued, and the question before issuing again', async () => {
    const app = await inShell({
      validate_report: { ok: { ready: true, issues: [] } },
      generate_report: [
        { error: { code: 'server_error', message: 'Erro no servidor.', status: 504 } },
        {
          error: {
            code: 'emission_conflict',
            message:
              'Esta tentativa de emissão já foi usada com outros dados. Volte à conferência e tente novamente.',
            status: 409,
          },
        },
      ],
    });
    const { page } = app;
    await rectify(app);
    await actions(app).getByRole('button', { name: 'Conferir laudo' }).click();
    await actions(app).getByRole('button', { name: 'Gerar PDF' }).click();
    await page.getByRole('button', { name: 'Abrir Histórico' }).waitFor();
    await audit(app, 'final review: emission unconfirmed');

    await actions(app).getByRole('button', { name: 'Voltar e corrigir' }).click();
    await page.getByRole('textbox', { name: 'Conclusão' }).fill('Feto único, vivo, cefálico.');
    await actions(app).getByRole('button', { name: 'Conferir laudo' }).click();
    await actions(app).getByRole('button', { name: 'Gerar PDF' }).click();
    await page.getByText('Este laudo já foi emitido e cobrado', { exact: false }).first().waitFor();
    await audit(app, 'final review: proved issued');

    await actions(app).getByRole('button', { name: 'Conferir laudo' }).click();
    await actions(app).getByRole('button', { name: 'Gerar PDF' }).click();
    const question = page.getByRole('alertdialog', { name: 'Emitir outro laudo?' });
    await question.waitFor();
    await audit(app, 'dialog: issue again');
    await question.getByRole('button', { name: 'Não emitir' }).click();
    await question.waitFor({ state: 'detached' });
    expect(await app.calls('generate_report')).toHaveLength(2);
  });
});
