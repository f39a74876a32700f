import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import SearchField from './SearchField.svelte';

describe('SearchField', () => {
  it.each([
    ['a shown label', false],
    ['a label for screen readers only', true],
  ])('names the search box by %s and hands on each text typed', async (_case, labelHidden) => {
    const onsearch = vi.fn();
    render(SearchField, { label: 'Pesquisar laudo', labelHidden, onsearch });
    const field = screen.getByRole('searchbox', { name: 'Pesquisar laudo' });
    expect(field).toHaveAttribute('placeholder', 'Pesquisar laudo');
    await fireEvent.input(field, { target: { value: 'mamas' } });
    expect(onsearch).toHaveBeenLastCalledWith('mamas');
  });
});
