import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import type { EquipmentRecord } from '$lib/host/records/profile';
import { findReport } from '$lib/schema/reports';
import { compiledSchema } from '../../../../test/compiledSchema';
import { profileWith } from '../../../../test/hostHarness';
import { issue } from '../../../../test/sessionHarness';
import { groupIssuesByField } from './messages';
import { equipmentChoices, patchTechnical, toggleOption } from './technical';
import TechnicalSection from './TechnicalSection.svelte';

const schema = compiledSchema();

function equipment(id: string, display_name: string, archived = false): EquipmentRecord {
  return {
    id,
    display_name,
    archived,
    manufacturer: 'M',
    model: 'X',
    serial_number: null,
    asset_tag: null,
    anvisa_registration: null,
  };
}

const VOLUSON = equipment('7d6c8f0e-1a2b-4c3d-8e9f-0a1b2c3d4e5f', 'Voluson E8');
const LOGIQ = equipment('8e7d9a1f-2b3c-4d5e-9f0a-1b2c3d4e5f6a', 'Logiq P9');
const OLD = equipment('9f8eab20-3c4d-4e5f-8a1b-2c3d4e5f6a7b', 'Aloka antigo', true);

function renderSection(kind: string, technical: unknown, extra: Record<string, unknown> = {}) {
  const onpatch = vi.fn();
  const ontoggle = vi.fn();
  const profile = { ...profileWith(), equipment: [VOLUSON, OLD, LOGIQ] };
  const view = render(TechnicalSection, {
    props: {
      schema,
      report: findReport(schema, kind)!,
      profile,
      technical,
      issuesByField: new Map(),
      onpatch,
      ontoggle,
      ...extra,
    },
  });
  return { ...view, onpatch, ontoggle };
}

describe('TechnicalSection', () => {
  it('chooses an indication; leaving "other" drops its text', async () => {
    const { onpatch } = renderSection('morfologico2_tri', {
      indication: 'other',
      indication_other: 'Gemelar',
    });
    const select = screen.getByLabelText('Indicação clínica') as HTMLSelectElement;
    expect(select).toHaveValue('other');
    expect([...select.options].map((option) => option.text)).not.toContain('Selecionar');
    expect(screen.getByLabelText('Outra indicação')).toHaveValue('Gemelar');
    await fireEvent.change(select, { target: { value: 'follow_up' } });
    expect(onpatch.mock.calls).toEqual([
      ['indication', 'follow_up'],
      ['indication_other', null],
    ]);
  });

  it('offers a disabled "Selecionar" while no indication is set and asks for one when required', async () => {
    const { onpatch } = renderSection('ecocardiograma_fetal', { route: [] });
    const select = screen.getByLabelText(
      findReport(schema, 'ecocardiograma_fetal')!.technical_indication.label,
    ) as HTMLSelectElement;
    expect(select).toBeRequired();
    expect(select.options[0]).toHaveTextContent('Selecionar');
    expect(select.options[0]).toBeDisabled();
    expect(screen.queryByLabelText('Outra indicação')).toBeNull();
    await fireEvent.change(select, { target: { value: 'other' } });
    expect(onpatch.mock.calls).toEqual([['indication', 'other']]);
  });

  it('hides the indication when the report kind does not show it', () => {
    renderSection('doppler_obstetrico', {});
    expect(document.getElementById('technical-indication')).toBeNull();
    expect(screen.getByRole('region', { name: 'Indicação e técnica' })).toBeInTheDocument();
  });

  it('types the other indication with its guidance', async () => {
    const { onpatch } = renderSection('morfologico2_tri', { indication: 'other' });
    const other = screen.getByLabelText('Outra indicação');
    expect(other).toBeRequired();
    expect(other).toHaveAttribute('rows', '2');
    expect(document.getElementById('technical-indication_other-description')).toHaveTextContent(
      'Descreva somente a indicação não contemplada pelas opções acima.',
    );
    await fireEvent.focus(other);
    await fireEvent.input(other, { target: { value: 'Gemelar' } });
    expect(onpatch).toHaveBeenLastCalledWith('indication_other', 'Gemelar');
  });

  it('names the chosen route and transducers on their buttons', () => {
    renderSection('morfologico2_tri', { route: ['transabdominal'], transducer: [] });
    expect(screen.getByRole('button', { name: 'Via: Transabdominal' })).toHaveAttribute(
      'id',
      'technical-route',
    );
    const transducer = screen.getByRole('button', { name: 'Transdutor: nenhum selecionado' });
    expect(transducer).toHaveTextContent('Selecionar');
    expect(transducer.getAttribute('aria-describedby')).toBe('technical-transducer-description');
    expect(document.getElementById('technical-transducer-description')).toHaveTextContent(
      schema.exam_technical.transducer_help,
    );
  });

  it('keeps an archived equipment shown but not choosable, and the others by name', async () => {
    const { onpatch } = renderSection('morfologico2_tri', { equipment_id: OLD.id });
    const select = screen.getByLabelText('Equipamento') as HTMLSelectElement;
    expect([...select.options].map((option) => [option.text, option.disabled])).toEqual([
      ['Sem equipamento informado', false],
      ['Aloka antigo (arquivado)', true],
      ['Logiq P9', false],
      ['Voluson E8', false],
    ]);
    expect(select).toHaveValue(OLD.id);
    await fireEvent.change(select, { target: { value: '' } });
    expect(onpatch).toHaveBeenLastCalledWith('equipment_id', null);
  });

  it('lists each control’s warnings as descriptions and its errors as errors', () => {
    const issues = groupIssuesByField([
      { ...issue('technical.route', 'Confira a via.'), severity: 'warning' },
      issue('technical.equipment', 'Informe o equipamento.'),
    ]);
    renderSection('morfologico2_tri', { route: ['transabdominal'] }, { issuesByField: issues });
    const route = screen.getByRole('button', { name: 'Via: Transabdominal' });
    expect(route).toHaveAttribute('aria-describedby', 'technical-route-description');
    expect(document.getElementById('technical-route-description')).toHaveTextContent('Confira a via.');
    const equipmentSelect = screen.getByLabelText('Equipamento');
    expect(equipmentSelect).toHaveAttribute('aria-invalid', 'true');
    expect(
      within(document.getElementById('technical-equipment-errors')!).getByText('Informe o equipamento.'),
    ).toBeInTheDocument();
  });
});

describe('technique rules', () => {
  it.each<[string, unknown, string, unknown, Record<string, unknown>]>([
    [
      'sets a key',
      { route: ['transabdominal'] },
      'indication',
      'follow_up',
      { route: ['transabdominal'], indication: 'follow_up' },
    ],
    ['no value removes it', { indication: 'x' }, 'indication', null, {}],
    ['a blank text removes it', { indication_other: 'x' }, 'indication_other', '  ', {}],
    ['an empty list removes it', { route: ['transabdominal'] }, 'route', [], {}],
    ['a technique that is not a map starts empty', 'oops', 'equipment_id', 'e1', { equipment_id: 'e1' }],
  ])('patchTechnical %s', (_case, technical, key, value, expected) => {
    expect(patchTechnical(technical, key, value)).toEqual(expected);
  });

  it.each<[unknown, string, boolean, string[]]>([
    [['convexo'], 'linear', true, ['convexo', 'linear']],
    [['convexo'], 'convexo', true, ['convexo']],
    [['convexo', 'linear'], 'convexo', false, ['linear']],
    [null, 'linear', true, ['linear']],
    [['convexo', 3], 'linear', true, ['convexo', 'linear']],
  ])('toggleOption(%j, %j, %j)', (list, value, checked, expected) => {
    expect(toggleOption(list, value, checked)).toEqual(expected);
  });

  it('offers an archived equipment only while the report names it', () => {
    expect(equipmentChoices([OLD, VOLUSON], VOLUSON.id).map((choice) => choice.label)).toEqual([
      'Voluson E8',
    ]);
  });
});
