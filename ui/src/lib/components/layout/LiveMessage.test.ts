import { render } from '@testing-library/svelte';
import { describe, expect, it } from 'vitest';
import LiveMessage from './LiveMessage.svelte';

describe('LiveMessage', () => {
  it('inserts each message as a new element into the one region, and leaves it empty for none', async () => {
    const view = render(LiveMessage, { text: '', label: 'Erros de preenchimento' });
    const region = view.getByRole('status', { name: 'Erros de preenchimento' });
    expect(region).toHaveAttribute('aria-live', 'polite');
    expect(region.children).toHaveLength(0);

    await view.rerender({
      text: 'DBP: Use somente um valor numérico válido.',
      label: 'Erros de preenchimento',
    });
    const first = region.firstElementChild;
    expect(first).toHaveTextContent('DBP: Use somente um valor numérico válido.');

    await view.rerender({
      text: 'CC: Use somente um valor numérico válido.',
      label: 'Erros de preenchimento',
    });
    expect(view.getByRole('status', { name: 'Erros de preenchimento' })).toBe(region);
    expect(region.children).toHaveLength(1);
    expect(region.firstElementChild).not.toBe(first);
    expect(first?.isConnected).toBe(false);
    expect(region).toHaveTextContent('CC: Use somente um valor numérico válido.');

    await view.rerender({ text: '', label: 'Erros de preenchimento' });
    expect(region.children).toHaveLength(0);
    expect(region).toHaveTextContent('');
  });
});
