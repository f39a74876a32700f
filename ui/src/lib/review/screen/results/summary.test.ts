import { describe, expect, it } from 'vitest';
import { buildSummarySections, summaryWarnings, type SummarySection } from './summary';

const section = (title: string, parts: Partial<SummarySection>): SummarySection => ({
  title,
  rows: [],
  notes: [],
  warnings: [],
  ...parts,
});

describe('buildSummarySections', () => {
  it('fills the dating section, with the due date in dd/mm/yyyy', () => {
    const fmf = {
      ga_display: '22s 3d',
      ga_by_biometry_display: '22s 1d',
      ga_by_biometry_note: 'Pela biometria.',
      ga_by_lmp_display: '22s 4d',
      dpp_iso: '2026-07-10',
      dpp_unavailable_reason: 'not used when there is a date',
      trimester1: {
        dating: { source_label: 'DUM', description: 'Datação pela DUM.', reference: 'Ref. A' },
        notes: ['Nota 1', 7, 'Datação pela DUM.'],
      },
    };
    expect(buildSummarySections(fmf)).toEqual([
      section('Datação', {
        rows: [
          { label: 'Idade gestacional determinada para o exame', value: '22s 3d' },
          { label: 'Equivalência de tamanho', value: '22s 1d' },
          { label: 'Pela DUM', value: '22s 4d' },
          { label: 'Data provável do parto', value: '10/07/2026' },
          { label: 'Datação adotada', value: 'DUM' },
        ],
        notes: ['Pela biometria.', 'Datação pela DUM.', 'Ref. A', 'Nota 1'],
      }),
    ]);
  });

  it.each([
    [
      'a due date that is not a date stands as it is',
      { dpp_iso: 'a definir' },
      section('Datação', { rows: [{ label: 'Data provável do parto', value: 'a definir' }] }),
    ],
    [
      'no due date: the reason as a warning',
      { dpp_unavailable_reason: 'Sem DUM.' },
      section('Datação', { warnings: ['Sem DUM.'] }),
    ],
  ])('%s', (_case, fmf, expected) => {
    expect(buildSummarySections(fmf)).toEqual([expected]);
  });

  it.each([
    [
      'in range',
      { efw_grams: 2345.6, percentile_label: 'p45', classification: 'AIG', reference: 'Hadlock' },
      section('Peso fetal estimado', {
        rows: [
          { label: 'Peso calculado', value: '2.346 g' },
          { label: 'Percentil', value: 'p45' },
          { label: 'Classificação', value: 'AIG' },
        ],
        notes: ['Hadlock'],
      }),
    ],
    [
      'out of range',
      { efw_grams: 300, percentile_label: 'p45', out_of_range: 'IG fora da curva' },
      section('Peso fetal estimado', {
        rows: [{ label: 'Peso calculado', value: '300 g' }],
        warnings: ['IG fora da curva'],
      }),
    ],
  ])('fills the fetal weight %s', (_case, efw, expected) => {
    expect(buildSummarySections({ efw })).toEqual([expected]);
  });

  it('leaves out the fetal weight when efw is not an object', () => {
    expect(buildSummarySections({ efw: 2345 })).toEqual([]);
  });

  it('fills growth from its adequacy and restriction criteria', () => {
    const fmf = {
      growth_adequacy: { label: 'Adequado', description: 'Crescimento regular.' },
      fgr: {
        label: 'Sem restrição',
        criteria_met: ['Critério A', ''],
        missing_description: 'Falta Doppler.',
        caveats: ['Ressalva'],
      },
    };
    expect(buildSummarySections(fmf)).toEqual([
      section('Crescimento fetal', {
        rows: [
          { label: 'Adequação', value: 'Adequado' },
          { label: 'Avaliação de restrição', value: 'Sem restrição' },
        ],
        notes: ['Crescimento regular.', 'Critério A', 'Falta Doppler.', 'Ressalva'],
      }),
    ]);
  });

  it('sums up the Doppler', () => {
    const doppler = {
      uterine_mean: {
        measured_pi: 1.234,
        communication: {
          classification: 'Normal',
          interpretation: 'Baixo risco',
          recommendation: 'Rotina',
          limitation: 'Janela ruim',
        },
        percentile_label: 'p40',
        out_of_range: 'IG fora',
        compatibility_warning: 'Referência',
      },
      cpr: { value: 1.8, description: 'RCP normal' },
      uterine_notch: 'Ausente',
      summary: 'Doppler normal.',
    };
    expect(buildSummarySections({ doppler })).toEqual([
      section('Síntese do Doppler', {
        rows: [
          { label: 'IP médio das artérias uterinas', value: '1,23' },
          { label: 'Relação cerebroplacentária', value: '1,8' },
          { label: 'Incisura uterina', value: 'Ausente' },
        ],
        notes: ['Normal', 'Baixo risco', 'Rotina', 'p40', 'RCP normal', 'Doppler normal.'],
        warnings: ['Janela ruim', 'IG fora', 'Referência'],
      }),
    ]);
    const labelled = buildSummarySections({
      doppler: {
        uterine_mean: { label: 'IP uterino', measured_pi: 0.9 },
        cpr: { value_display: '>1', value: 2 },
      },
    });
    expect(labelled[0]?.rows).toEqual([
      { label: 'IP uterino', value: '0,9' },
      { label: 'Relação cerebroplacentária', value: '>1' },
    ]);
  });

  it('lists references and limits, boundaries as one note', () => {
    const fmf = {
      references: [
        { module: 'Biometria', choice: 'OMS 2017', citation: 'Kiserud 2017' },
        { module: 'Doppler' },
        'x',
      ],
      boundaries: ['cardiopatias', 7, 'síndromes genéticas'],
    };
    expect(buildSummarySections(fmf)).toEqual([
      section('Referências e limites', {
        rows: [{ label: 'Biometria', value: 'OMS 2017' }],
        notes: ['Kiserud 2017', 'O laudo não avalia: cardiopatias · síndromes genéticas'],
      }),
    ]);
  });

  it('gives no section for fmf with nothing to show, and keeps the general warnings apart', () => {
    expect(buildSummarySections({ ok: true, warnings: ['Aviso'] })).toEqual([]);
    expect(buildSummarySections(null)).toEqual([]);
    expect(summaryWarnings({ warnings: ['Aviso', { a: 1 }, ' '] })).toEqual(['Aviso']);
    expect(summaryWarnings({ warnings: 'Aviso' })).toEqual([]);
  });
});
