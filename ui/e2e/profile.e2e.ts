import { describe, expect, it } from 'vitest';
import { usePages } from './support/harness';
import { sampleProfile, schemaReply, sessionView } from './support/records';

const pages = usePages('profile');

const incomplete = sampleProfile(
  { full_name: 'Ana', crm: null, crm_uf: null },
  { signature_configured: false },
);

const signedIn = (profile: unknown) => ({
  bootstrap_session: { ok: { status: 'authenticated', session: sessionView() } },
  get_me: { ok: profile },
  get_report_schema: { ok: schemaReply() },
  logout: { ok: null },
});

describe('consent', () => {
  it('is asked first; declining signs out', async () => {
    const app = await pages.open(signedIn(incomplete));
    const { page } = app;
    await page.getByRole('heading', { name: 'Autorizar envio de dados à IA' }).waitFor();
    const policy = page.getByRole('link', { name: 'Política de privacidade' });
    expect(await policy.getAttribute('target')).toBe('_blank');
    expect(await policy.getAttribute('rel')).toContain('noreferrer');
    await app.shot('consent');
    await page.getByRole('button', { name: 'Não autorizar e sair' }).click();
    await page.getByLabel('Celular com DDD').waitFor();
    // The page's copy in the host's memory is written as the screen changes; what matters here is
    // that it is read once at the start and nothing but the sign-out follows the refusal.
    const commands = (await app.calls()).map((call) => call.command);
    expect(commands.filter((command) => command !== 'keep_page_copy')).toEqual([
      'bootstrap_session',
      'watch_session_notices',
      'page_copy',
      'get_me',
      'get_report_schema',
      'logout',
    ]);
    expect(commands.at(-1)).toBe('keep_page_copy');
  });
});

describe('profile set-up', () => {
  it('holds an incomplete profile back until a drawn signature is saved', async () => {
    const saved = sampleProfile({ full_name: 'Ana Beatriz Souza', crm: '123456', crm_uf: 'PR' });
    const app = await pages.open({ ...signedIn(incomplete), save_doctor_signature: { hold: 'save' } });
    const { page } = app;
    await page.getByRole('button', { name: 'Autorizar envio à IA e continuar' }).click();
    await page.getByRole('heading', { name: 'Configure seu perfil' }).waitFor();
    const save = page.getByRole('button', { name: 'Salvar e continuar' });
    expect(await page.getByLabel('Nome completo').inputValue()).toBe('Ana');
    expect(await save.isDisabled()).toBe(true);
    await app.shot('setup-empty');

    await page.getByLabel('Nome completo').fill('  Ana Beatriz Souza ');
    await page.getByLabel('CRM', { exact: true }).pressSequentially('12a3456');
    expect(await page.getByLabel('CRM', { exact: true }).inputValue()).toBe('123456');
    await page.getByLabel('Estado do CRM').selectOption('PR');

    // A signature with a loop, ending outside the area: the captured pointer keeps drawing there.
    const pad = page.getByRole('application', { name: 'Área para desenhar assinatura' });
    const box = (await pad.boundingBox())!;
    const at = (fx: number, fy: number) => [box.x + box.width * fx, box.y + box.height * fy] as const;
    await page.mouse.move(...at(0.12, 0.62));
    await page.mouse.down();
    for (const [fx, fy] of [
      [0.18, 0.4],
      [0.24, 0.3],
      [0.28, 0.45],
      [0.26, 0.66],
      [0.33, 0.52],
      [0.4, 0.36],
      [0.46, 0.6],
      [0.52, 0.42],
      [0.58, 0.55],
      [0.64, 0.38],
      [0.72, 0.58],
      [0.8, 0.44],
      [0.9, 0.5],
      [1.2, 0.5],
    ] as const) {
      await page.mouse.move(...at(fx, fy), { steps: 3 });
    }
    await page.mouse.up();
    expect(await save.isEnabled()).toBe(true);
    await app.shot('setup-signed');

    await save.click();
    await page.getByText('Salvando seu perfil…').waitFor();
    expect(await page.getByLabel('Nome completo').isDisabled()).toBe(true);
    await app.shot('setup-saving');
    const [call] = await app.calls('save_doctor_signature');
    const input = call!.args.input as {
      full_name: string;
      crm: string;
      crm_uf: string;
      drawing: { strokes: Array<Array<{ x: number; y: number }>> };
    };
    expect([input.full_name, input.crm, input.crm_uf]).toEqual(['Ana Beatriz Souza', '123456', 'PR']);
    expect(input.drawing.strokes).toHaveLength(1);
    const points = input.drawing.strokes[0]!;
    expect(points.length).toBeGreaterThan(20);
    expect(points.at(-1)!.x).toBe(600); // clamped to the area's edge
    expect(points.every(({ x, y }) => x >= 0 && x <= 600 && y >= 0 && y <= 250)).toBe(true);

    await app.release('save', { ok: saved });
    await page.getByRole('region', { name: 'Resumo da conta' }).waitFor();
    expect(app.problems).toEqual([]);
  });

  it('keeps the form when saving fails, and "Limpar" empties the area', async () => {
    const app = await pages.open({
      ...signedIn(sampleProfile({}, { signature_configured: false })),
      save_doctor_signature: {
        error: { code: 'bad_request', message: 'A assinatura não pôde ser salva. Tente novamente.' },
      },
    });
    const { page } = app;
    await page.getByRole('button', { name: 'Autorizar envio à IA e continuar' }).click();
    const pad = page.getByRole('application', { name: 'Área para desenhar assinatura' });
    const box = (await pad.boundingBox())!;
    await page.mouse.move(box.x + 60, box.y + 100);
    await page.mouse.down();
    await page.mouse.move(box.x + 260, box.y + 120, { steps: 8 });
    await page.mouse.up();
    await page.getByRole('button', { name: 'Salvar e continuar' }).click();
    await page.getByRole('alert').getByText('A assinatura não pôde ser salva. Tente novamente.').waitFor();
    expect(await page.getByLabel('Nome completo').inputValue()).toBe('Ana Beatriz Souza');
    expect(await page.locator('svg polyline').count()).toBe(1);
    await app.shot('setup-failed');
    await page.getByRole('button', { name: 'Limpar' }).click();
    expect(await page.locator('svg polyline').count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Salvar e continuar' }).isDisabled()).toBe(true);
  });
});
