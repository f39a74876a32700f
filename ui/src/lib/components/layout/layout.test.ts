import { render, screen } from '@testing-library/svelte';
import { createRawSnippet, tick } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import ScreenActions from './ScreenActions.svelte';
import ScreenSection from './ScreenSection.svelte';
import StatusPanel from './StatusPanel.svelte';
import { focusScreenTitle, SCREEN_TITLE_ID } from './screenTitle';
import { setWindowTitle } from './windowTitle';

const saveButton = createRawSnippet(() => ({ render: () => '<button type="button">Salvar</button>' }));

describe('StatusPanel', () => {
  it('announces loading politely, with the default or the given text', () => {
    const { rerender } = render(StatusPanel, { status: 'loading' });
    expect(screen.getByRole('status')).toHaveTextContent('Carregando…');
    expect(screen.getByRole('status')).toHaveAttribute('aria-live', 'polite');
    rerender({ status: 'loading', message: 'Abrindo pacientes…' });
    expect(screen.getByRole('status')).toHaveTextContent('Abrindo pacientes…');
  });

  it('shows an error with its title and offers a retry only when one is given', async () => {
    const { rerender } = render(StatusPanel, { status: 'error' });
    const alert = screen.getByRole('alert');
    expect(alert).toHaveTextContent('Não foi possível carregar');
    expect(alert).toHaveTextContent('Não foi possível carregar.');
    expect(screen.queryByRole('button')).toBeNull();

    const onretry = vi.fn();
    await rerender({ status: 'error', message: 'Sem conexão com o servidor.', onretry });
    expect(screen.getByRole('alert')).toHaveTextContent('Sem conexão com o servidor.');
    screen.getByRole('button', { name: 'Tentar novamente' }).click();
    expect(onretry).toHaveBeenCalledOnce();
  });
});

describe('ScreenSection', () => {
  it('draws a top border on every band but the first, and pads unless told not to', () => {
    const first = render(ScreenSection, { first: true });
    const band = first.container.firstElementChild as HTMLElement;
    expect(band.className).not.toContain('border-t');
    expect(band.firstElementChild?.className).toContain('py-6');
    first.unmount();

    const later = render(ScreenSection, { padded: false });
    const next = later.container.firstElementChild as HTMLElement;
    expect(next.className).toContain('border-t');
    expect(next.firstElementChild?.className).not.toContain('py-6');
  });
});

describe('ScreenActions', () => {
  afterEach(() => document.getElementById('screen-actions')?.remove());

  it('moves its bar into the shell’s action slot once mounted', async () => {
    const slot = document.createElement('div');
    slot.id = 'screen-actions';
    document.body.append(slot);
    const { container, unmount } = render(ScreenActions, { children: saveButton });
    await tick();
    expect(slot).toContainElement(screen.getByRole('button', { name: 'Salvar' }));
    expect(container).not.toContainElement(screen.getByRole('button', { name: 'Salvar' }));
    unmount();
    await tick();
    expect(slot).toBeEmptyDOMElement();
  });

  it('stays in place without the slot, and shows nothing when not enabled', async () => {
    const { container, rerender } = render(ScreenActions, { children: saveButton });
    await tick();
    expect(container).toContainElement(screen.getByRole('button', { name: 'Salvar' }));
    await rerender({ children: saveButton, enabled: false });
    expect(screen.queryByRole('button', { name: 'Salvar' })).toBeNull();
  });

  it('merges the caller’s arrangement over the default and exposes the toolbar row', async () => {
    let toolbar: HTMLElement | null = null;
    render(ScreenActions, {
      children: saveButton,
      contentClass: 'justify-end',
      withToolbar: true,
      get toolbarTarget() {
        return toolbar;
      },
      set toolbarTarget(element: HTMLElement | null) {
        toolbar = element;
      },
    });
    await tick();
    const row = screen.getByRole('button', { name: 'Salvar' }).parentElement as HTMLElement;
    expect(row.className).toContain('justify-end');
    expect(row.className).not.toContain('justify-between');
    expect(toolbar).toBeInstanceOf(HTMLElement);
  });
});

describe('the new screen', () => {
  afterEach(() => {
    document.body.replaceChildren();
    document.title = 'Quillora';
  });

  it.each([
    ['Pacientes', 'Pacientes — Quillora'],
    ['  Conferência   do laudo ', 'Conferência do laudo — Quillora'],
    ['Quillora', 'Quillora'],
  ])(
    'names the window after the title %j it focuses, once the frame of the focus is drawn',
    async (title, window) => {
      document.title = 'Antes — Quillora';
      const heading = document.createElement('h1');
      heading.id = SCREEN_TITLE_ID;
      heading.tabIndex = -1;
      heading.textContent = title;
      document.body.append(heading);
      await focusScreenTitle();
      expect(heading).toHaveFocus();
      // Renamed at once, the window held back the title's focus event in WebKitGTK.
      expect(document.title).toBe('Antes — Quillora');
      await vi.waitFor(() => expect(document.title).toBe(window));
    },
  );

  it('gives the window the newest of the names asked for within a frame', async () => {
    setWindowTitle('Pacientes');
    setWindowTitle('');
    setWindowTitle('Clínicas');
    await vi.waitFor(() => expect(document.title).toBe('Clínicas — Quillora'));
  });
});
