import { describe, expect, it } from 'vitest';
import { usePages, type AppPage } from './support/harness';
import type { Scenario } from './support/fakeHost';
import {
  compiledSchemaReply,
  FILE_A,
  FILE_B,
  notReady,
  readyRecalculation,
  sampleProfile,
  sessionView,
  stagedExamFiles,
  trainingState,
  UNAUTHORIZED_ERROR,
  worksheetReading,
} from './support/records';

const pages = usePages('review');

const KIND = 'Obstétrico 2º/3º trim.';
// A document review opens on the choice of the clinic it is issued for.
const CLINIC_STEP = 'Clínica';

/** The sample physician with the one clinic in the account's list. */
function profileWithClinic() {
  const profile = sampleProfile();
  return { ...profile, clinics: [profile.clinic] };
}

async function inShell(overrides: Scenario = {}): Promise<AppPage> {
  const app = await pages.open({
    bootstrap_session: { ok: { status: 'authenticated', session: sessionView() } },
    get_me: { ok: profileWithClinic() },
    get_report_schema: { ok: compiledSchemaReply() },
    get_training: { ok: trainingState('obstetrico2_tri') },
    recalculate_report: { ok: readyRecalculation() },
    validate_report: { ok: notReady() },
    discard_worksheet_file: { ok: null },
    logout: { ok: null },
    ...overrides,
  });
  await app.page.getByRole('button', { name: 'Autorizar envio à IA e continuar' }).click();
  await app.page.getByRole('region', { name: 'Resumo da conta' }).waitFor();
  return app;
}

const menu = (app: AppPage) => app.page.getByRole('complementary', { name: 'Menu do Quillora' });
const content = (app: AppPage) => app.page.getByRole('region', { name: 'Conteúdo da tela' });
const actions = (app: AppPage) => app.page.locator('#screen-actions');

/** Chooses a main item of the sidebar; the header then shows `title`. */
async function goTo(app: AppPage, label: string, title = label): Promise<void> {
  await menu(app).getByRole('button', { name: label }).click();
  await app.page.getByRole('heading', { level: 1, name: title }).waitFor();
  // Away from the sidebar, which otherwise stays open over a blurred screen.
  await app.page.mouse.move(900, 400);
}

/** Chooses the review's clinic, after which the paper is shown. */
async function chooseClinic(app: AppPage): Promise<void> {
  await content(app).getByRole('heading', { level: 2, name: CLINIC_STEP }).waitFor();
  await content(app).getByRole('button', { name: 'Clínica Aurora' }).click();
  await paper(app).waitFor();
}

/** From the home screen's "Novo laudo" to the review of KIND, on its paper. */
async function openReview(app: AppPage): Promise<void> {
  await app.page.getByRole('button', { name: /Novo laudo.*Escreva, dite ou capture imagens/ }).click();
  await content(app).getByRole('button', { name: KIND }).click();
  await chooseClinic(app);
}

const paper = (app: AppPage) => content(app).getByRole('textbox', { name: 'Laudo' });
const scanButton = (app: AppPage) => app.page.getByRole('button', { name: 'Escanear nova imagem' });

/** The review reads two exam files, which the shell then keeps. */
async function scanTwoFiles(app: AppPage): Promise<void> {
  await scanButton(app).click();
  await expect.poll(async () => (await app.calls('process_worksheet')).length).toBe(1);
}

async function discardedIds(app: AppPage): Promise<string[]> {
  // The new-report screen and the shell may both discard a file they were handed; once is what counts.
  return [...new Set((await app.calls('discard_worksheet_file')).map((call) => String(call.args.id)))].sort();
}

const readingReplies: Scenario = {
  pick_worksheet_files: { ok: stagedExamFiles() },
  process_worksheet: { ok: worksheetReading() },
  builder_measurements: { ok: { text: 'Biometria fetal compatível com 24 semanas.' } },
};

describe('new report', () => {
  it('goes from "Novo laudo" through a searched kind and the physician’s style guide to a seeded review', async () => {
    const app = await inShell({ get_training: { hold: 'guide' } });
    const { page } = app;
    await page.getByRole('button', { name: /Novo laudo.*Escreva, dite ou capture imagens/ }).click();
    const kinds = content(app).getByRole('list', { name: 'Tipos de laudo' });
    await kinds.waitFor();
    await app.shot('kinds');

    await actions(app).getByRole('searchbox', { name: 'Pesquisar laudo' }).fill('obst 2');
    const listed = await kinds.getByRole('button').allTextContents();
    expect(listed.map((title) => title.trim())).toEqual([KIND, 'Obstétrico com Doppler 2º/3º trim.']);
    await app.shot('kinds-searched');

    await kinds.getByRole('button', { name: KIND }).click();
    await content(app).getByText('Preparando seu padrão de laudo…').waitFor();
    expect(await kinds.getByRole('button', { name: KIND }).isDisabled()).toBe(true);
    await app.shot('preparing');
    await app.release('guide', {
      ok: trainingState('obstetrico2_tri', 'Parágrafos curtos; medidas em milímetros.'),
    });

    await content(app).getByRole('heading', { level: 2, name: CLINIC_STEP }).waitFor();
    await page.getByRole('heading', { level: 1, name: KIND }).waitFor();
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('screen-title');
    await chooseClinic(app);
    expect((await app.calls('get_training')).map((call) => call.args)).toEqual([
      { reportKind: 'obstetrico2_tri' },
    ]);
    const [recalculation] = await app.calls('recalculate_report');
    expect(recalculation?.args.input).toMatchObject({
      context: {
        report_kind: 'obstetrico2_tri',
        document_body: '',
        style_guide: 'Parágrafos curtos; medidas em milímetros.',
        patient_id: '00000000-0000-0000-0000-000000000000',
      },
    });
    await page.getByText('Atualizando os cálculos…').waitFor({ state: 'detached' });
    await app.shot('seeded');
    expect(app.problems).toEqual([]);
  });

  it('keeps the review and its files while other routes are visited, and discards the files once it went back and was left', async () => {
    const app = await inShell(readingReplies);
    const { page } = app;
    await openReview(app);
    await scanTwoFiles(app);
    await page.getByText('Atualizando os cálculos…').waitFor({ state: 'detached' });
    await app.shot('files');

    await goTo(app, 'Pacientes');
    // The review shown again, unchanged, under its kind's title.
    await goTo(app, 'Novo laudo', KIND);
    await paper(app).waitFor();
    expect(await app.calls('pick_worksheet_files')).toHaveLength(1);
    expect(await discardedIds(app)).toEqual([]);

    await actions(app).getByRole('button', { name: 'Voltar' }).click();
    await content(app).getByRole('list', { name: 'Tipos de laudo' }).waitFor();
    await page.getByRole('heading', { level: 1, name: 'Novo laudo' }).waitFor();
    expect(await discardedIds(app)).toEqual([]);
    await app.shot('went-back');

    await goTo(app, 'Histórico');
    await expect.poll(() => discardedIds(app)).toEqual([FILE_A, FILE_B].sort());
    expect(app.problems).toEqual([]);
  });

  it.each<[string, Scenario, (app: AppPage) => Promise<void>, string]>([
    [
      'signing out from the settings',
      {},
      async (app) => {
        await expect.poll(async () => (await app.calls('process_worksheet')).length).toBe(1);
        await menu(app).getByRole('button', { name: 'Configurações' }).click();
        await app.page.getByRole('heading', { level: 1, name: 'Perfil' }).waitFor();
        await actions(app).getByRole('button', { name: 'Sair da conta' }).click();
      },
      'signed-out',
    ],
    [
      // The reading's own recalculation is refused.
      'a session the service refuses',
      { recalculate_report: [{ ok: readyRecalculation() }, { error: UNAUTHORIZED_ERROR }] },
      async (app) => {
        await app.page.getByText(UNAUTHORIZED_ERROR.message).waitFor();
      },
      'refused-session',
    ],
  ])('discards the open review’s files on %s', async (_name, overrides, leave, shot) => {
    const app = await inShell({ ...readingReplies, ...overrides });
    await openReview(app);
    await scanButton(app).click();
    await leave(app);
    await app.page.getByLabel('Celular com DDD').waitFor();
    await expect.poll(() => discardedIds(app)).toEqual([FILE_A, FILE_B].sort());
    await app.shot(shot);
    expect(app.problems).toEqual([]);
  });
});
