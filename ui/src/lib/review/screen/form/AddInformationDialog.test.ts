import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { tick } from 'svelte';
import { describe, expect, it, vi } from 'vitest';
import { isFieldAddable } from '$lib/schema/fieldRules';
import { fieldIndex, findReport } from '$lib/schema/reports';
import type { ClinicalValues } from '$lib/schema/values';
import { compiledSchema } from '../../../../test/compiledSchema';
import AddInformationDialog from './AddInformationDialog.svelte';

const schema = compiledSchema();
const fieldByKey = fieldIndex(schema);
const report = findReport(schema, 'morfologico2_tri')!;
const groups = report.group_ids.flatMap((id) => schema.groups.find((group) => group.id === id) ?? []);

function openDialog(values: ClinicalValues = {}, revealed: string[] = []) {
  const opener = document.createElement('button');
  opener.textContent = 'Informação';
  document.body.append(opener);
  opener.focus();
  const onselect = vi.fn();
  // The screen unmounts the dialog when it closes.
  const onclose = vi.fn(() => view.unmount());
  const isAddable = (key: string) => {
    const field = fieldByKey.get(key);
    return field !== undefined && isFieldAddable(field, values, report.primary_field_keys, revealed);
  };
  const view: ReturnType<typeof render> = render(AddInformationDialog, {
    props: { groups, fieldByKey, isAddable, onselect, onclose },
  });
  return { ...view, opener, onselect, onclose };
}

const search = () => screen.getByRole('searchbox', { name: 'Pesquisar informação' });
const offered = () =>
  within(screen.getByRole('dialog'))
    .queryAllByRole('button')
    .map((button) => button.textContent ?? '');

async function searchFor(text: string): Promise<void> {
  await fireEvent.input(search(), { target: { value: text } });
}

describe('AddInformationDialog', () => {
  it('opens on its search field and offers, by group, only what may be added', async () => {
    openDialog({ observacoes: 'Já escrito.' }, ['prega_nucal_mm']);
    const dialog = screen.getByRole('dialog', { name: 'Adicionar informação' });
    await tick();
    expect(search()).toHaveFocus();
    expect(search()).toHaveAttribute('placeholder', 'Pesquisar informação');
    expect(within(dialog).getByRole('group', { name: 'Estática fetal' })).toBeInTheDocument();
    const labels = offered().join('|');
    // primary (bpd), with a value (observacoes), revealed (prega_nucal_mm) and conditional fields are not offered
    expect(labels).not.toContain(fieldByKey.get('bpd')!.label);
    expect(labels).not.toContain('Observações');
    expect(labels).not.toContain(fieldByKey.get('prega_nucal_mm')!.label);
    const conditional = groups
      .flatMap((group) => group.field_keys)
      .map((key) => fieldByKey.get(key)!)
      .filter((field) => (field.visible_when ?? []).length > 0 && field.reason_for === null);
    expect(conditional.length).toBeGreaterThan(0);
    for (const field of conditional) expect(labels).not.toContain(field.label);
    expect(labels).toContain(fieldByKey.get('bpd_unavailable_reason')!.label);
  });

  it('offers a field that two groups hold once, under the first', () => {
    const twice = [
      { id: 'a', title: 'Primeiro', symbol: '', field_keys: ['observacoes'] },
      { id: 'b', title: 'Segundo', symbol: '', field_keys: ['observacoes', 'limitacoes_exame'] },
    ];
    render(AddInformationDialog, {
      props: { groups: twice, fieldByKey, isAddable: () => true, onselect: vi.fn(), onclose: vi.fn() },
    });
    expect(within(screen.getByRole('group', { name: 'Primeiro' })).getAllByRole('button')).toHaveLength(1);
    expect(within(screen.getByRole('group', { name: 'Segundo' })).getAllByRole('button')).toHaveLength(1);
    expect(within(screen.getByRole('group', { name: 'Segundo' })).getByRole('button')).toHaveTextContent(
      fieldByKey.get('limitacoes_exame')!.label,
    );
  });

  it.each<[string, string]>([
    ['its key', 'bpd_unavailable'],
    ['its label without diacritics', normalize(fieldByKey.get('bpd_unavailable_reason')!.label).slice(0, 18)],
    ['its help', normalize(fieldByKey.get('bpd_unavailable_reason')!.help ?? '').slice(0, 20)],
  ])('finds a field by %s', async (_case, text) => {
    openDialog();
    await searchFor(text.toUpperCase());
    expect(offered().some((label) => label.startsWith(fieldByKey.get('bpd_unavailable_reason')!.label))).toBe(
      true,
    );
  });

  it('says when nothing matches, or when everything is on the form already', async () => {
    openDialog();
    await searchFor('zzzz');
    expect(screen.getByText('Nenhuma informação encontrada.')).toBeInTheDocument();
    document.body.innerHTML = '';
    render(AddInformationDialog, {
      props: { groups, fieldByKey, isAddable: () => false, onselect: vi.fn(), onclose: vi.fn() },
    });
    expect(screen.getByText('Tudo que pertence a este exame já está no formulário.')).toBeInTheDocument();
  });

  it('gives back the focus when cancelled, and leaves it to the screen when a field is chosen', async () => {
    const first = openDialog();
    await fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    expect(first.onclose).toHaveBeenCalledOnce();
    await tick();
    expect(first.opener).toHaveFocus();

    const second = openDialog();
    await fireEvent.keyDown(search(), { key: 'Escape' });
    expect(second.onclose).toHaveBeenCalledOnce();
    await tick();
    expect(second.opener).toHaveFocus();

    const third = openDialog();
    await searchFor('bpd_unavailable');
    await fireEvent.click(within(screen.getByRole('dialog')).getAllByRole('button')[0]!);
    expect(third.onselect).toHaveBeenCalledWith('bpd_unavailable_reason');
    third.unmount();
    await tick();
    expect(third.opener).not.toHaveFocus();
  });
});

function normalize(text: string): string {
  return text.normalize('NFD').replace(/\p{Mn}/gu, '');
}
