import { fireEvent, render, screen } from '@testing-library/svelte';
import { createRawSnippet } from 'svelte';
import { expect, it } from 'vitest';
import { deferred, settle } from '../../test/deferred';
import LazyView, { type AnyComponent } from './LazyView.svelte';
import Probe from '$lib/screens/patients/PatientsView.svelte';

it('shows an error with a retry when a view cannot be loaded', async () => {
  let attempt = deferred<{ default: AnyComponent }>();
  const load = () => attempt.promise;
  const children = createRawSnippet(() => ({ render: () => '<p>vista pronta</p>' }));
  render(LazyView, { load, loadingText: 'Abrindo pacientes…', children });
  expect(screen.getByRole('status')).toHaveTextContent('Abrindo pacientes…');

  attempt.reject(new Error('module gone'));
  await settle();
  expect(screen.getByRole('alert')).toHaveTextContent('Não foi possível abrir esta tela.');

  attempt = deferred();
  await fireEvent.click(screen.getByRole('button', { name: 'Tentar novamente' }));
  attempt.resolve({ default: Probe });
  await settle();
  expect(screen.getByText('vista pronta')).toBeInTheDocument();
});
