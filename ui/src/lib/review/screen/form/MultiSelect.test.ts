import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import { compiledSchema } from '../../../../test/compiledSchema';
import MultiSelect from './MultiSelect.svelte';

const transducers = compiledSchema().exam_technical.transducers;

describe('MultiSelect', () => {
  it('opens from the keyboard with its label as heading and toggles options without closing', async () => {
    const onchange = vi.fn();
    render(MultiSelect, {
      props: {
        id: 'technical-transducer',
        label: 'Transdutor',
        options: transducers,
        selected: ['convexo'],
        onchange,
      },
    });
    const button = screen.getByRole('button', { name: 'Transdutor: Convexo' });
    expect(button).toHaveTextContent('Convexo');
    button.focus();
    await fireEvent.keyDown(button, { key: 'Enter' });
    const menu = await screen.findByRole('menu');
    expect(menu).toHaveTextContent('Transdutor');
    const items = screen.getAllByRole('menuitemcheckbox');
    expect(items.map((item) => [item.textContent?.trim(), item.getAttribute('aria-checked')])).toEqual(
      transducers.map((option) => [option.label, String(option.value === 'convexo')]),
    );
    await fireEvent.click(items[2]!);
    expect(onchange).toHaveBeenLastCalledWith(transducers[2]!.value, true);
    await fireEvent.click(items[0]!);
    expect(onchange).toHaveBeenLastCalledWith('convexo', false);
    expect(screen.getByRole('menu')).toBeInTheDocument();
  });

  it('says "nenhum selecionado" and shows the placeholder when nothing is chosen', () => {
    render(MultiSelect, {
      props: {
        id: 'x',
        label: 'Via',
        options: transducers,
        selected: ['not-an-option'],
        invalid: true,
        describedby: 'x-errors',
        onchange: vi.fn(),
      },
    });
    const button = screen.getByRole('button', { name: 'Via: nenhum selecionado' });
    expect(button).toHaveTextContent('Selecionar');
    expect(button).toHaveAttribute('aria-invalid', 'true');
    expect(button).toHaveAttribute('aria-describedby', 'x-errors');
  });
});
