import { describe, expect, it } from 'vitest';
import { buildResultAnnotations, type ResultAnnotation } from './annotations';

const p = (text: string): ResultAnnotation => ({ kind: 'percentile', text });
const c = (text: string): ResultAnnotation => ({ kind: 'classification', text });
const i = (text: string): ResultAnnotation => ({ kind: 'information', text });
const l = (text: string): ResultAnnotation => ({ kind: 'limitation', text });
const v = (label: string, value: string): ResultAnnotation => ({ kind: 'labeled_value', label, value });

// Values of the wrong kind are mixed into every row: they must be skipped, never shown.
const WRONG = { n: Number.NaN, o: { a: 1 }, blank: '   ', list: ['x'] };

describe('buildResultAnnotations', () => {
  it.each<[string, Record<string, unknown>, 'fields' | 'groups', string, ResultAnnotation[] | undefined]>([
    [
      'biometry: percentile then classification',
      { bpd: { percentile_label: ' p40 ', classification: 'Adequado', other: 1 } },
      'fields',
      'bpd',
      [p('p40'), c('Adequado')],
    ],
    [
      'biometry out of range: only the limitation',
      { hc: { out_of_range: 'Fora da faixa', percentile_label: 'p99' } },
      'fields',
      'hc',
      [l('Fora da faixa')],
    ],
    [
      'biometry with a blank out_of_range is in range',
      { ac: { out_of_range: WRONG.blank, percentile_label: 'p10' } },
      'fields',
      'ac',
      [p('p10')],
    ],
    ['biometry that is not an object', { fl: 'p50' }, 'fields', 'fl', undefined],
    [
      'biometry with wrong kinds only',
      { fl: { percentile_label: 50, classification: WRONG.o } },
      'fields',
      'fl',
      undefined,
    ],
    [
      'crl',
      { trimester1: { crl: { ga_by_crl_display: '12s 3d', out_of_range: 'Acima da curva' } } },
      'fields',
      'crl',
      [v('IG pelo CCN', '12s 3d'), l('Acima da curva')],
    ],
    [
      'yolk sac note',
      { trimester1: { ys_reference_note: 'Vesícula normal' } },
      'fields',
      'ys_mm',
      [i('Vesícula normal')],
    ],
    [
      'nuchal translucency',
      {
        trimester1: {
          nt: { description: 'Normal', p95_mm: 2.456, referral_threshold_mm: 3.5, out_of_range: 'CCN fora' },
        },
      },
      'fields',
      'tn_mm',
      [c('Normal'), v('p95', '2,46 mm'), v('Encaminhamento a partir de', '3,5 mm'), l('CCN fora')],
    ],
    [
      'nuchal translucency with p95 suppressed keeps the referral',
      { trimester1: { nt: { p95_display_suppressed: true, p95_mm: 2.4, referral_threshold_mm: 3 } } },
      'fields',
      'tn_mm',
      [v('Encaminhamento a partir de', '3 mm')],
    ],
    [
      'nuchal translucency with non-finite numbers',
      { trimester1: { nt: { p95_mm: WRONG.n, referral_threshold_mm: '3' } } },
      'fields',
      'tn_mm',
      undefined,
    ],
    [
      'nasal bone',
      { trimester1: { osso_nasal: 'Osso nasal presente' } },
      'groups',
      'fmf_screening',
      [c('Osso nasal presente')],
    ],
    [
      'nasal bone of the wrong kind',
      { trimester1: { osso_nasal: WRONG.o } },
      'groups',
      'fmf_screening',
      undefined,
    ],
    [
      'cerebellum',
      { morphology2: { cerebelo_description: 'Cerebelo normal' } },
      'fields',
      'cerebelo_tcd_mm',
      [i('Cerebelo normal')],
    ],
    [
      'cisterna magna',
      { morphology2: { cisterna_magna_description: 'Normal' } },
      'fields',
      'cisterna_magna_mm',
      [i('Normal')],
    ],
    [
      'atrium',
      { morphology2: { atrio_ventricular_description: 'Átrio normal' } },
      'fields',
      'atrio_ventricular_mm',
      [i('Átrio normal')],
    ],
    [
      'uterine artery: communication first, then the index',
      {
        doppler: {
          uterine_right: {
            communication: {
              classification: 'Normal',
              interpretation: 'Sem risco',
              recommendation: 'Seguir',
              limitation: 'Janela ruim',
            },
            percentile_label: 'p30',
            out_of_range: 'IG fora',
            compatibility_warning: 'Referência diferente',
          },
        },
      },
      'fields',
      'ip_uterina_d',
      [
        c('Normal'),
        i('Sem risco'),
        i('Seguir'),
        l('Janela ruim'),
        p('p30'),
        l('IG fora'),
        l('Referência diferente'),
      ],
    ],
    [
      'left uterine artery',
      { doppler: { uterine_left: { percentile_label: 'p70' } } },
      'fields',
      'ip_uterina_e',
      [p('p70')],
    ],
    [
      'umbilical artery',
      { doppler: { umbilical: { communication: WRONG.list, percentile_label: 'p50' } } },
      'fields',
      'ip_umbilical',
      [p('p50')],
    ],
    [
      'middle cerebral artery',
      { doppler: { mca: { out_of_range: 'Fora' } } },
      'fields',
      'ip_acm',
      [l('Fora')],
    ],
    [
      'ductus venosus',
      { doppler: { ductus_venosus: { communication: { classification: 'Onda A positiva' } } } },
      'fields',
      'ip_ducto_venoso',
      [c('Onda A positiva')],
    ],
    [
      'the same annotation twice is kept once',
      { doppler: { mca: { out_of_range: 'Fora', compatibility_warning: ' Fora ' } } },
      'fields',
      'ip_acm',
      [l('Fora')],
    ],
    [
      'amniotic fluid by the deepest pocket',
      {
        la_classification: {
          method_used: 'single_deepest_pocket',
          label: 'Normal',
          method_label: 'MBV',
          value_used_display: '5,2',
          value_used_unit: 'cm',
          fallback_reason: 'ILA indisponível',
        },
      },
      'fields',
      'mbv_mm',
      [c('Normal'), v('MBV', '5,2 cm'), l('ILA indisponível')],
    ],
    [
      'amniotic fluid by the index, without its unit: no labelled value',
      {
        la_classification: {
          method_used: 'amniotic_fluid_index',
          label: 'Oligoâmnio',
          method_label: 'ILA',
          value_used_display: '4,1',
        },
      },
      'fields',
      'ila',
      [c('Oligoâmnio')],
    ],
    [
      'amniotic fluid by an unknown method',
      { la_classification: { method_used: 'other', label: 'Normal' } },
      'groups',
      'amniotic_fluid',
      [c('Normal')],
    ],
    ['placenta', { placenta_classificacao: 'Grau I' }, 'groups', 'placenta', [c('Grau I')]],
  ])('%s', (_case, fmf, map, key, expected) => {
    expect(buildResultAnnotations(fmf)[map][key]).toEqual(expected);
  });

  it.each([null, undefined, 'texto', 42, [], { trimester1: 'x', doppler: [1], la_classification: 3 }])(
    'gives empty maps for %j',
    (fmf) => {
      expect(buildResultAnnotations(fmf)).toEqual({ fields: {}, groups: {} });
    },
  );

  it('never takes inherited members as results', () => {
    const fmf = Object.create({ bpd: { percentile_label: 'p1' } }) as Record<string, unknown>;
    expect(buildResultAnnotations(fmf)).toEqual({ fields: {}, groups: {} });
  });
});
