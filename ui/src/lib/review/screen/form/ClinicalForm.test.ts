import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import type { DerivedValue } from '$lib/host/records/worksheet';
import { findReport } from '$lib/schema/reports';
import type { ClinicalValues } from '$lib/schema/values';
import { compiledSchema } from '../../../../test/compiledSchema';
import type { CalculationState } from '../../model/lifecycle';
import { buildResultAnnotations } from '../results/annotations';
import ClinicalForm from './ClinicalForm.svelte';

const schema = compiledSchema();

/** After the frame painted next, when the form shows the fields a change brought or took away. */
function afterNextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
}

function formProps(kind: string, extracted: ClinicalValues, overrides: Record<string, unknown> = {}) {
  const report = findReport(schema, kind)!;
  return {
    groups: report.group_ids.flatMap((id) => schema.groups.find((group) => group.id === id) ?? []),
    fields: schema.fields,
    extracted,
    primaryKeys: report.primary_field_keys,
    issuesByField: new Map(),
    visibilityKeys: [] as string[],
    revealedKeys: [] as string[],
    derivedValues: [] as DerivedValue[],
    inlineProjection: buildResultAnnotations(null),
    calculationState: 'current' as CalculationState,
    calculationsCurrent: true,
    removableKeys: [] as string[],
    nonEmptySelectionKeys: Object.keys(report.clinical_defaults),
    localErrorKeys: [] as string[],
    emptyMessage: 'Nenhum dado clínico informado.',
    onchange: vi.fn(),
    onremove: vi.fn(),
    onlocalerror: vi.fn(),
    ...overrides,
  };
}

describe('ClinicalForm', () => {
  it('shows the report’s groups as labelled regions, the gestational age as one pair', () => {
    render(ClinicalForm, {
      props: formProps('morfologico2_tri', { dating_source: 'informed', placenta_status: 'normal' }),
    });
    const dating = screen.getByRole('region', { name: 'Datação' });
    expect(within(dating).getByRole('group', { name: 'Idade gestacional (IG)' })).toBeInTheDocument();
    expect(document.querySelectorAll('#ga_days_extracted')).toHaveLength(1);
    expect(within(dating).getByLabelText('Data do exame')).toHaveAttribute('placeholder', 'dd/mm/aaaa');
    expect(dating.querySelector('.grid[style]')).toHaveAttribute(
      'style',
      expect.stringContaining('11rem minmax(8rem, max-content)'),
    );
    const placenta = screen.getByLabelText('Aspecto da placenta') as HTMLSelectElement;
    expect([...placenta.options].map((option) => option.value)).not.toContain('');
    expect(screen.queryByRole('region', { name: 'Observações' })).toBeNull();
  });

  it('shows the empty message when no group has a field', () => {
    render(ClinicalForm, { props: formProps('mamas', {}, { primaryKeys: [] }) });
    expect(screen.getByText('Nenhum dado clínico informado.')).toBeInTheDocument();
    expect(screen.queryAllByRole('region')).toEqual([]);
  });

  it('clears the local error of a field that leaves the form', async () => {
    const props = formProps(
      'morfologico1_tri',
      { osso_nasal_presente: true },
      { localErrorKeys: ['osso_nasal_mm'] },
    );
    const { rerender } = render(ClinicalForm, { props });
    expect(screen.getByLabelText('Comprimento do osso nasal · mm')).toHaveAttribute('id', 'osso_nasal_mm');
    expect(props.onlocalerror).not.toHaveBeenCalled();
    await rerender({ extracted: { osso_nasal_presente: false } });
    await afterNextFrame();
    expect(document.getElementById('osso_nasal_mm')).toBeNull();
    expect(props.onlocalerror).toHaveBeenCalledWith('osso_nasal_mm', null);
  });

  it('shows the fields a change brings or takes away after the next frame, at once for a Tab', async () => {
    const props = formProps('morfologico1_tri', { osso_nasal_presente: false });
    const { rerender } = render(ClinicalForm, { props });
    const present = screen.getByLabelText(/^Osso nasal/);
    // The frame of the keystroke shows the value alone; the field it brings follows.
    await rerender({ extracted: { osso_nasal_presente: true } });
    expect(document.getElementById('osso_nasal_mm')).toBeNull();
    await afterNextFrame();
    expect(document.getElementById('osso_nasal_mm')).not.toBeNull();

    await rerender({ extracted: { osso_nasal_presente: false } });
    expect(document.getElementById('osso_nasal_mm')).not.toBeNull();
    await afterNextFrame();
    expect(document.getElementById('osso_nasal_mm')).toBeNull();

    // A Tab pressed before that frame moves by the fields the values call for.
    await rerender({ extracted: { osso_nasal_presente: true } });
    await fireEvent.keyDown(present, { key: 'Tab' });
    expect(document.getElementById('osso_nasal_mm')).not.toBeNull();
    // Another key leaves it to the frame.
    await rerender({ extracted: { osso_nasal_presente: false } });
    await fireEvent.keyDown(present, { key: 'ArrowDown' });
    expect(document.getElementById('osso_nasal_mm')).not.toBeNull();
    await afterNextFrame();
    expect(document.getElementById('osso_nasal_mm')).toBeNull();

    // A field asked for shows at once, so that the focus can go to it.
    expect(document.getElementById('placenta_grannum')).toBeNull();
    await rerender({ revealedKeys: ['placenta_grannum'] });
    expect(document.getElementById('placenta_grannum')).not.toBeNull();
  });

  it('places the service’s results under their fields and groups and names derivation premises by label', () => {
    const derived: DerivedValue = {
      rule_id: 'r',
      field: 'ga_by_us',
      value: 1,
      premises: [{ field: 'hc', value: 170.5 }],
      source_id: 's',
      rationale: 'Estimado pela biometria.',
    };
    render(ClinicalForm, {
      props: formProps(
        'morfologico2_tri',
        { placenta_status: 'normal', bpd: 45 },
        {
          inlineProjection: buildResultAnnotations({
            bpd: { percentile_label: 'p40' },
            placenta_classificacao: 'Placenta grau I',
          }),
          derivedValues: [{ ...derived, field: 'bpd' }],
        },
      ),
    });
    expect(screen.getByRole('group', { name: 'Resultados de Diâmetro biparietal' })).toHaveTextContent('p40');
    expect(screen.getByRole('group', { name: 'Resultados de grupo Placenta' })).toHaveTextContent(
      'Placenta grau I',
    );
    expect(document.getElementById('bpd-description')).toHaveTextContent(
      'Origem automática: Estimado pela biometria. Base: Circunferência cefálica = 170,5.',
    );
  });

  it('announces changed results once, from its one region, after the recalculation has answered', async () => {
    const projection = (bpd: string, placenta: string) =>
      buildResultAnnotations({
        bpd: { percentile_label: bpd },
        hc: { percentile_label: 'p50' },
        placenta_classificacao: placenta,
      });
    const values = { placenta_status: 'normal', bpd: 45, hc: 170 };
    const { rerender } = render(ClinicalForm, {
      props: formProps('morfologico2_tri', values, {
        inlineProjection: projection('p40', 'Placenta grau I'),
      }),
    });
    const regions = [...document.querySelectorAll('[aria-live]')];
    const results = screen.getByRole('status', { name: 'Resultados dos cálculos' });
    const localErrors = screen.getByRole('status', { name: 'Erros de preenchimento' });
    // One region for the new fields, one for the values it cannot read and one for every result:
    // no field or group speaks on its own.
    expect(regions).toEqual([expect.anything(), localErrors, results]);
    expect(results.textContent).toBe('');
    await rerender({
      extracted: { ...values, bpd: 47 },
      calculationState: 'pending',
      calculationsCurrent: false,
    });
    expect(results.textContent).toBe('');
    await rerender({
      inlineProjection: projection('p55', 'Placenta grau II'),
      calculationState: 'current',
      calculationsCurrent: true,
    });
    expect(results.textContent).toBe(
      'Resultados atualizados. Diâmetro biparietal: p55. grupo Placenta: Placenta grau II.',
    );
    await rerender({ extracted: { ...values, bpd: 47, hc: 171 } });
    expect(results.textContent).toBe('');
  });

  it('announces fields that an edit brought once the recalculation has answered', async () => {
    const props = formProps('obstetrico1_tri', { numero_fetos: 1 });
    const { rerender } = render(ClinicalForm, { props });
    const live = document.querySelector('[aria-live="polite"].sr-only') as HTMLElement;
    expect(live.textContent).toBe('');
    await rerender({
      extracted: { numero_fetos: 2 },
      calculationState: 'pending',
      calculationsCurrent: false,
    });
    await afterNextFrame();
    expect(screen.getByLabelText('Corionicidade')).toBeInTheDocument();
    expect(live.textContent).toBe('');
    await rerender({ calculationState: 'current', calculationsCurrent: true });
    expect(live.textContent).toBe('Novos campos disponíveis: Corionicidade, Amnionicidade.');
  });

  it('says a value it cannot read once, with the field’s name, from its one region', async () => {
    const props = formProps('obstetrico2_tri', { bpd: 71.5, hc: 262 });
    render(ClinicalForm, { props });
    const said = screen.getByRole('status', { name: 'Erros de preenchimento' });
    const weeks = screen.getByLabelText('Semanas');
    const cases: Array<[HTMLElement, string, string]> = [
      [
        screen.getByLabelText(/^Diâmetro biparietal/),
        '71,',
        'Diâmetro biparietal: Complete o valor numérico.',
      ],
      [screen.getByLabelText(/^Diâmetro biparietal/), '71,4', ''],
      [
        weeks,
        '2x',
        `${schema.fields.find((f) => f.key === 'ga_weeks_extracted')!.label}: Use somente um número inteiro válido.`,
      ],
      // Another field's error that goes away leaves the one being said.
      [
        screen.getByLabelText(/^Circunferência cefálica/),
        '26,',
        'Circunferência cefálica: Complete o valor numérico.',
      ],
      [weeks, '28', 'Circunferência cefálica: Complete o valor numérico.'],
    ];
    let message: Element | null = null;
    let last = '';
    for (const [input, text, announcement] of cases) {
      await fireEvent.input(input, { target: { value: text } });
      expect(said.textContent?.trim(), text).toBe(announcement);
      // Each new message is an element of its own, inserted into the region: WebKitGTK announces
      // an insertion, not a change of the text inside an element already there.
      if (announcement !== '' && announcement !== last) {
        expect(said.children, text).toHaveLength(1);
        expect(said.firstElementChild, text).not.toBe(message);
        expect(said.firstElementChild?.textContent, text).toBe(announcement);
      }
      message = said.firstElementChild;
      last = announcement;
    }
    expect(props.onlocalerror).toHaveBeenCalledWith('bpd', 'Complete o valor numérico.');
  });
});
