import { render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import WorkStatus from './WorkStatus.svelte';

describe('WorkStatus', () => {
  it('shows the busy line in the failure’s place, and the failure once the work is over', async () => {
    const onclick = vi.fn();
    const action = { label: 'Tentar novamente', onclick };
    const { rerender } = render(WorkStatus, { busy: true, busyText: 'Salvando…', error: 'Falhou.', action });
    expect(screen.getByRole('status')).toHaveTextContent('Salvando…');
    expect(screen.queryByRole('alert')).toBeNull();

    await rerender({ busy: false, busyText: 'Salvando…', error: 'Falhou.', action });
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.getByRole('alert')).toHaveTextContent('Falhou.');
    screen.getByRole('button', { name: 'Tentar novamente' }).click();
    expect(onclick).toHaveBeenCalledOnce();

    await rerender({ busy: false, error: null });
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
