import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { IssuedReport } from '$lib/host/records/reports';
import { compiledSchema, MARIA } from '../../../test/compiledSchema';
import { profileWith } from '../../../test/hostHarness';
import { settle } from '../../../test/deferred';
import {
  answerCalculation,
  fakeServices,
  issue,
  stagedPdf,
  validation,
  worksheet,
} from '../../../test/sessionHarness';
import ReviewView from './ReviewView.svelte';
import { newDocumentSeed, rectificationOf } from '../../../test/reviewSeeds';
import { deepFreeze } from '../model/seed';
import type { ReviewSeed } from '../model/types';
import { issuedReport } from '../../../test/reviewReplies';
import { reportingKeeper, reviewContext } from '../../../test/reviewContext';
import { contextEntry } from '$lib/context/typedContext';
import { REVIEW_KEEPER } from '$lib/shell/review/keeperContext';

const schema = compiledSchema();
function writtenReport(body: string): ReviewSeed {
  const seed = newDocumentSeed('abdome_superior', MARIA);
  return deepFreeze({ ...seed, context: { ...seed.context, document_body: body } });
}

function rectification(kind = 'obstetrico2_tri'): ReviewSeed {
  return rectificationOf(kind, {
    context: {
      report_kind: kind,
      technical: { indication: 'growth_and_vitality', route: ['transabdominal'] },
    },
    extracted: { ga_weeks_extracted: 28, ga_days_extracted: 2, bpd: 71.5 },
    conclusionOverride: 'Feto único, vivo.',
  });
}

const issued: IssuedReport = issuedReport();

function show(seed: ReviewSeed, profile = profileWith()) {
  const { fakes, services } = fakeServices();
  const callbacks = {
    onback: vi.fn(),
    onfinished: vi.fn(),
    onbalance: vi.fn(),
    onreference: vi.fn(),
    onattachments: vi.fn(),
    onnavigate: vi.fn(),
    onemission: vi.fn(),
  };
  let emissions = 0;
  const view = render(ReviewView, {
    props: { seed, schema, profile, nextEmissionID: () => `emission-${++emissions}` },
    context: reviewContext(services, callbacks),
  });
  return { ...view, fakes, ...callbacks };
}

type Shown = ReturnType<typeof show>;

// The review's host calls come only from the shell or the test: none is the host's by default.
it('mounted without its host calls, fails as it starts', () => {
  expect(() =>
    render(ReviewView, {
      props: { seed: writtenReport(''), schema, profile: profileWith(), nextEmissionID: () => 'emission-1' },
      context: new Map([contextEntry(REVIEW_KEEPER, reportingKeeper())]),
    }),
  ).toThrow('the review screen is shown without its host calls');
});

async function calculated({ fakes }: Shown, answer = validation(false)): Promise<void> {
  await vi.advanceTimersByTimeAsync(500);
  await answerCalculation(fakes, answer);
}

async function check(shown: Shown, answer = validation(true)): Promise<void> {
  await fireEvent.click(screen.getByRole('button', { name: 'Conferir laudo' }));
  await settle();
  shown.fakes.validate.last().resolve(answer);
  await settle();
}

/** A written report for a registered patient, its clinic chosen, past "Avançar" with the service's answer to the check. */
async function advancedWrittenReport(answer: ReturnType<typeof validation>): Promise<Shown> {
  const shown = show(writtenReport('Fígado normal.'));
  await calculated(shown);
  await fireEvent.click(screen.getByRole('button', { name: 'Clínica Aurora' }));
  await fireEvent.click(screen.getByRole('button', { name: 'Avançar' }));
  await settle();
  shown.fakes.validate.last().resolve(answer);
  await settle();
  return shown;
}

/** A rectification classified as an addendum and checked: its final review is open. */
async function finalReview(): Promise<Shown> {
  const shown = show(rectification());
  await calculated(shown);
  await fireEvent.change(screen.getByLabelText('Classificação da retificação'), {
    target: { value: 'adendo' },
  });
  await check(shown);
  return shown;
}

/** "Gerar PDF", refused by the service. */
async function refusedEmission(shown: Shown, failure: unknown): Promise<void> {
  await fireEvent.click(screen.getByRole('button', { name: 'Gerar PDF' }));
  await settle();
  shown.fakes.generate.last().reject(failure);
  await settle();
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('ReviewView', () => {
  it('asks a new report for its clinic first, even with one; with none it only offers to configure one', async () => {
    const shown = show(writtenReport('Fígado normal.'));
    await calculated(shown);
    const rows = within(screen.getByRole('list')).getAllByRole('button');
    expect(rows.map((row) => row.textContent?.trim())).toEqual(['Clínica Aurora']);
    await fireEvent.click(rows[0] as HTMLElement);
    expect(screen.getByRole('button', { name: 'Avançar' })).toBeEnabled();
    shown.unmount();

    const none = show(writtenReport('Texto.'), { ...profileWith(), clinics: [] });
    await calculated(none);
    expect(screen.queryByRole('list')).toBeNull();
    await fireEvent.click(screen.getByRole('button', { name: 'Configurar clínica' }));
    expect(none.onnavigate).toHaveBeenCalledWith('clinic');
  });

  it('issues a written report right after the check, with the charge handed to the shell', async () => {
    const shown = await advancedWrittenReport(validation(true));
    // The summary stays in view while the PDF is generated.
    expect(screen.getByRole('heading', { name: 'Dados prontos para emissão' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Gerando…' })).toBeDisabled();
    shown.fakes.generate.last().resolve(issued);
    await settle();
    expect(shown.onbalance).toHaveBeenCalledExactlyOnceWith(13510);
    expect(shown.onemission).toHaveBeenLastCalledWith('issued');
    expect(screen.queryByRole('heading', { name: 'Dados prontos para emissão' })).toBeNull();
  });

  it('reads further exam files into the review and hands its files to the shell; a refused reading only shows why', async () => {
    const shown = show(writtenReport('Fígado normal.'));
    await calculated(shown);
    await fireEvent.click(screen.getByRole('button', { name: 'Clínica Aurora' }));
    const scan = screen.getByRole('button', { name: 'Escanear nova imagem' });
    await fireEvent.click(scan);
    shown.fakes.pickAdditional.last().resolve([stagedPdf('f1')]);
    await settle();
    shown.fakes.processAdditional.last().resolve(worksheet({ veia_porta_mm: 10.2 }));
    await settle();
    shown.fakes.builderMeasurements.last().resolve({ text: 'Veia porta: 10,2 mm' });
    await settle();
    expect(shown.onattachments).toHaveBeenCalledExactlyOnceWith([stagedPdf('f1')]);

    await fireEvent.click(scan);
    shown.fakes.pickAdditional.last().resolve(['f2', 'f3', 'f4', 'f5', 'f6'].map((id) => stagedPdf(id)));
    await settle();
    expect(screen.getByRole('dialog')).toHaveTextContent('Não foi possível concluir esta ação.');
    expect(shown.onattachments).toHaveBeenCalledOnce();
    expect(shown.fakes.discarded).toEqual(['f2', 'f3', 'f4', 'f5', 'f6']);
  });

  it('shows the patient of a rectification in one line: birth date, age and CPF, each after a separator', async () => {
    const shown = show(rectification());
    await calculated(shown);
    const patient = screen.getByRole('region', { name: 'Paciente selecionada' });
    const [name, details] = [...patient.querySelectorAll('p')].map((line) =>
      line.textContent?.replace(/\s+/g, ' ').trim(),
    );
    expect(name).toBe('Maria José Souza');
    expect(details).toBe('01/05/1990 · idade não disponível · CPF 529.982.247-25');
  });

  it('shows the final review of a rectification and a refused charge with the balance; a retry sends the same emission', async () => {
    const shown = show(rectification(), profileWith({}, 2500));
    await calculated(shown);
    await fireEvent.change(screen.getByLabelText('Classificação da retificação'), {
      target: { value: 'correcao' },
    });
    await check(shown);

    const summary = screen.getByRole('region', { name: 'Conferência final' });
    const rows = Object.fromEntries(
      within(summary)
        .getAllByRole('term')
        .map((term) => [term.textContent, term.nextElementSibling?.textContent]),
    );
    expect(rows).toMatchObject({
      Paciente: 'Maria José Souza',
      CPF: '529.982.247-25',
      Exame: schema.reports.find((report) => report.report_kind === 'obstetrico2_tri')?.title,
      'Idade gestacional (IG)': '28 semanas e 2 dias',
      Verificação: 'Concluída no servidor',
      'Versão documental': 'Correção',
      Indicação: 'Crescimento e vitalidade fetal',
      Via: 'Transabdominal',
      Conclusão: 'Feto único, vivo.',
    });

    await fireEvent.click(screen.getByRole('button', { name: 'Gerar PDF' }));
    await settle();
    shown.fakes.generate
      .last()
      .reject({ code: 'insufficient_credits', message: 'Sem saldo para emitir.', status: 402 });
    await settle();
    const credits = screen.getByRole('alert');
    expect(credits).toHaveTextContent('Saldo insuficiente');
    expect(credits).toHaveTextContent('Sem saldo para emitir.');
    expect(credits).toHaveTextContent('Créditos são liberados pelo suporte; não há compra dentro do app.');
    expect(credits.textContent?.replace(/\s/g, ' ')).toContain('Saldo atual: R$ 25,00');
    expect(shown.onbalance).toHaveBeenCalledExactlyOnceWith(null);

    await fireEvent.click(screen.getByRole('button', { name: 'Gerar PDF' }));
    await settle();
    expect(shown.fakes.generate.calls.map((call) => call.args[0].emission_id)).toEqual([
      'emission-1',
      'emission-1',
    ]);
  });

  it('keeps an issued-but-unavailable notice on the screen, beside a refused charge, until it is dismissed', async () => {
    const shown = await finalReview();
    await refusedEmission(shown, {
      code: 'report_issued_but_unavailable',
      message: 'Baixe a cópia no Histórico.',
    });
    // A refused charge after it shows both: the balance, and the warning not to generate again.
    await refusedEmission(shown, {
      code: 'insufficient_credits',
      message: 'Sem saldo para emitir.',
      status: 402,
    });
    const alerts = screen.getAllByRole('alert');
    expect(alerts.some((alert) => alert.textContent?.includes('Saldo insuficiente'))).toBe(true);
    const kept = screen.getByText('Baixe a cópia no Histórico.').closest('[role="alert"]') as HTMLElement;
    expect(within(kept).getByRole('button', { name: 'Dispensar aviso' })).toBeInTheDocument();

    await fireEvent.click(screen.getByRole('button', { name: 'Voltar e corrigir' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Conferir laudo' }));
    expect(screen.getByText('Baixe a cópia no Histórico.')).toBeInTheDocument();
    await fireEvent.click(screen.getByRole('button', { name: 'Dispensar aviso' }));
    expect(screen.queryByText('Baixe a cópia no Histórico.')).toBeNull();
  });

  it('says a report proved issued is in the history, and issues it again only after a yes that names the charge', async () => {
    const shown = await finalReview();
    await refusedEmission(shown, { code: 'server_error', message: 'Erro no servidor.', status: 504 });
    await fireEvent.click(screen.getByRole('button', { name: 'Abrir Histórico' }));
    expect(shown.onnavigate).toHaveBeenLastCalledWith('reports');
    await fireEvent.click(screen.getByRole('button', { name: 'Voltar e corrigir' }));
    await fireEvent.input(screen.getByRole('textbox', { name: 'Conclusão' }), {
      target: { value: 'Feto único, vivo, cefálico.' },
    });
    await check(shown);
    await refusedEmission(shown, {
      code: 'emission_conflict',
      message:
        'Esta tentativa de emissão já foi usada com outros dados. Volte à conferência e tente novamente.',
      status: 409,
    });
    expect(screen.getByRole('alert')).toHaveTextContent('Este laudo já foi emitido e cobrado');
    expect(screen.queryByText(/Volte à conferência e tente novamente/)).toBeNull();

    await check(shown);
    await fireEvent.click(screen.getByRole('button', { name: 'Gerar PDF' }));
    await settle();
    const question = screen.getByRole('alertdialog');
    expect(question).toHaveTextContent('Emitir outro laudo?');
    expect(question).toHaveTextContent('será cobrada novamente');
    await fireEvent.click(within(question).getByRole('button', { name: 'Não emitir' }));
    await vi.waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
    expect(shown.fakes.generate.calls).toHaveLength(2);

    await fireEvent.click(screen.getByRole('button', { name: 'Gerar PDF' }));
    await settle();
    await fireEvent.click(screen.getByRole('button', { name: 'Emitir e cobrar novamente' }));
    await settle();
    const ids = shown.fakes.generate.calls.map((call) => call.args[0].emission_id);
    expect(ids).toHaveLength(3);
    expect(ids[1]).toBe(ids[0]);
    expect(ids[2]).not.toBe(ids[0]);
  });

  it('puts the focus on the first refused field once the emission has ended and the field takes input again', async () => {
    const shown = await finalReview();
    await refusedEmission(shown, {
      code: 'missing_required_fields',
      status: 422,
      message: 'Preencha os campos obrigatórios antes de emitir.',
      issues: [issue('conclusion_override', 'Escreva a conclusão.')],
    });
    await vi.advanceTimersByTimeAsync(50);
    const conclusion = screen.getByRole('textbox', { name: 'Conclusão' });
    expect(conclusion).toBeEnabled();
    expect(document.activeElement).toBe(conclusion);
  });

  it('lists issues the form cannot show with a way to where they are mended', async () => {
    const shown = show(rectification());
    await calculated(shown);
    await fireEvent.change(screen.getByLabelText('Classificação da retificação'), {
      target: { value: 'adendo' },
    });
    await check(
      shown,
      validation(false, [
        {
          ...issue('clinic_id', 'Escolha uma clínica.'),
          target: { route: 'clinic', field_keys: ['clinic_id'] },
        },
        {
          ...issue('signature', 'Desenhe sua assinatura.'),
          target: { route: 'profile', field_keys: ['signature'] },
        },
        { ...issue('references.biometry', 'Escolha a referência de biometria.') },
      ]),
    );
    const notice = (text: string) => screen.getByText(text).closest('[role="alert"]') as HTMLElement;
    await fireEvent.click(
      within(notice('Escolha uma clínica.')).getByRole('button', { name: 'Abrir Clínica' }),
    );
    await fireEvent.click(
      within(notice('Desenhe sua assinatura.')).getByRole('button', { name: 'Abrir Perfil' }),
    );
    expect(shown.onnavigate.mock.calls).toEqual([['clinic'], ['settings']]);
    await fireEvent.click(
      within(notice('Escolha a referência de biometria.')).getByRole('button', { name: 'Abrir referências' }),
    );
    expect(screen.getByRole('dialog', { name: 'Referências' })).toBeInTheDocument();
    await vi.advanceTimersByTimeAsync(50);
    expect(document.activeElement?.id).toBe('reference-biometry');
  });

  it('in a written report, lists what only a form would show and puts the focus on the paper for its text', async () => {
    await advancedWrittenReport(
      validation(false, [
        issue('exam_date_iso_extracted', 'Informe a data do exame.'),
        issue('technical.indication', 'Informe a indicação do exame.'),
        issue('conclusion_override', 'Descreva o fígado.'),
      ]),
    );
    await vi.advanceTimersByTimeAsync(50);
    // Neither a form nor the technique is on screen: those issues are notices; the paper's is under the paper.
    const notices = document.querySelector('[data-review-notices]') as HTMLElement;
    expect(
      within(notices)
        .getAllByRole('alert')
        .map((alert) => alert.textContent?.trim()),
    ).toEqual(['Informe a data do exame.', 'Informe a indicação do exame.']);
    const paper = screen.getByRole('textbox', { name: 'Laudo' });
    expect(document.activeElement).toBe(paper);
    expect(within(screen.getByRole('region', { name: 'Documento' })).getByRole('alert')).toHaveTextContent(
      'Descreva o fígado.',
    );
  });

  it('says why a written report cannot go on while the service finds its data incomplete', async () => {
    const shown = show(writtenReport('Fígado normal.'));
    await vi.advanceTimersByTimeAsync(500);
    shown.fakes.recalculate.last().resolve({
      context: {},
      fmf: null,
      calculation_status: { code: 'incomplete', message: 'Informe a data da última menstruação.' },
    });
    await settle();
    await fireEvent.click(screen.getByRole('button', { name: 'Clínica Aurora' }));
    expect(screen.getByRole('button', { name: 'Avançar' })).toBeDisabled();
    expect(screen.getByText('Informe a data da última menstruação.')).toBeInTheDocument();
  });

  it('closes the pathology dialog when the route is left and keeps the review as it was', async () => {
    const shown = show(rectification());
    await calculated(shown);
    await fireEvent.change(screen.getByLabelText('Classificação da retificação'), {
      target: { value: 'adendo' },
    });
    await fireEvent.click(screen.getByRole('button', { name: 'Patologias' }));
    expect(screen.getByRole('dialog', { name: 'Patologias' })).toBeInTheDocument();
    await fireEvent.input(screen.getByLabelText('Pesquisar patologia'), { target: { value: 'zzzz' } });
    expect(screen.getByText('Nenhuma patologia encontrada.')).toBeInTheDocument();

    await shown.rerender({ active: false });
    await vi.advanceTimersByTimeAsync(1000);
    expect(screen.queryByRole('dialog')).toBeNull();
    await shown.rerender({ active: true });
    expect(screen.getByLabelText('Classificação da retificação')).toHaveValue('adendo');
  });
});

describe('text typed into the form', () => {
  it('takes an emptied conditional field off the form once its condition went and the focus left it', async () => {
    const shown = show(
      rectificationOf('obstetrico1_tri', {
        context: { report_kind: 'obstetrico1_tri' },
        extracted: { numero_fetos: 2 },
        conclusionOverride: 'Gestação gemelar.',
      }),
    );
    await calculated(shown);
    const fetuses = screen.getByLabelText('Número de fetos');
    const chorionicity = screen.getByLabelText('Corionicidade');
    await fireEvent.focus(chorionicity);
    await fireEvent.input(chorionicity, { target: { value: 'Dicoriônica' } });
    await fireEvent.input(chorionicity, { target: { value: '' } });
    await vi.advanceTimersByTimeAsync(50);
    // Emptied while it has the focus, it stays.
    expect(screen.getByLabelText('Corionicidade')).toBe(chorionicity);
    await fireEvent.blur(chorionicity);
    await fireEvent.focusOut(chorionicity, { relatedTarget: fetuses });
    await fireEvent.focus(fetuses);
    await fireEvent.input(fetuses, { target: { value: '1' } });
    await vi.advanceTimersByTimeAsync(50);
    expect(screen.queryByLabelText('Corionicidade')).toBeNull();
  });

  it('keeps a refused measurement as typed after the field is left, and the check goes to it', async () => {
    const shown = show(rectification());
    await calculated(shown);
    await fireEvent.change(screen.getByLabelText('Classificação da retificação'), {
      target: { value: 'adendo' },
    });
    const bpd = screen.getByLabelText(/^Diâmetro biparietal/) as HTMLInputElement;
    expect(bpd).toHaveValue('71,50');
    await fireEvent.focus(bpd);
    await fireEvent.input(bpd, { target: { value: '73,2 cm' } });
    await fireEvent.blur(bpd);
    await vi.advanceTimersByTimeAsync(600);
    expect(bpd).toHaveValue('73,2 cm');
    expect(bpd).toHaveAttribute('aria-invalid', 'true');
    const checks = shown.fakes.validate.calls.length;
    await fireEvent.click(screen.getByRole('button', { name: 'Conferir laudo' }));
    await settle();
    await vi.advanceTimersByTimeAsync(50);
    expect(document.activeElement).toBe(bpd);
    expect(bpd).toHaveValue('73,2 cm');
    expect(shown.fakes.validate.calls.length).toBe(checks);
    expect(screen.queryByRole('region', { name: 'Conferência final' })).toBeNull();
  });
});
