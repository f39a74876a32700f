import { fireEvent, screen } from '@testing-library/svelte';
import { vi } from 'vitest';

/** Lets menus, dialogs and re-rendered properties settle: they take a few frames (fake timers). */
export const flush = () => vi.advanceTimersByTimeAsync(50);

/** Opens the menu behind the button of that name from the keyboard. */
export async function openMenu(name: string | RegExp): Promise<void> {
  await fireEvent.keyDown(screen.getByRole('button', { name }), { key: 'Enter' });
  await flush();
}
