import { render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import { describe, expect, it } from 'vitest';
import PathologyDialog from '$lib/review/screen/parts/PathologyDialog.svelte';
import ConfirmDialog from './ConfirmDialog.svelte';
import ModalDialog from './ModalDialog.svelte';

const nothing = () => {};

// An open dialog leaves the page's body as it was: a scroll lock restyles it, which has the
// engine lay out again the whole screen behind the dialog as it opens and as it closes.
describe('an open dialog', () => {
  it.each([
    {
      name: 'a confirmation',
      role: 'alertdialog',
      open: () =>
        render(ConfirmDialog, {
          open: true,
          title: 'Sair?',
          description: 'Confirme.',
          cancelLabel: 'Voltar',
          confirmLabel: 'Sair',
          onanswer: nothing,
        }),
    },
    {
      name: 'a modal dialog',
      role: 'dialog',
      open: () => render(ModalDialog, { open: true, title: 'Informação', onclose: nothing }),
    },
    {
      name: 'a review dialog',
      role: 'dialog',
      open: () =>
        render(PathologyDialog, {
          open: true,
          templates: [],
          search: '',
          onsearch: nothing,
          onchoose: nothing,
          onclose: nothing,
        }),
    },
  ])('$name locks no scroll', async ({ role, open }) => {
    const before = document.body.getAttribute('style');
    open();
    expect(await screen.findByRole(role)).toBeTruthy();
    await tick();
    expect(document.body.getAttribute('style')).toBe(before);
  });
});
