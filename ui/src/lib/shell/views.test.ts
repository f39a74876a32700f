import { render, screen, within } from '@testing-library/svelte';
import { tick } from 'svelte';
import { expect, it, vi } from 'vitest';
import { shellForEachTest, startFlow } from '../../test/shellPerTest';
import AppShell from './AppShell.svelte';
import type { Route } from './routes';

// Kept apart from the other shell tests: a view module once loaded is shown at
// once afterwards, and each row here must be the first visit of its route.

shellForEachTest();

const NEW_REPORT = 'Escolha o tipo de exame para começar.';

it.each<[Route, string | null, string, string]>([
  ['newReport', 'Abrindo o novo laudo…', 'Novo laudo', NEW_REPORT],
  ['reports', 'Abrindo histórico…', 'Histórico', 'Atualizar histórico'],
  ['patients', 'Abrindo pacientes…', 'Pacientes', 'Cadastros de pacientes'],
  ['clinic', 'Abrindo clínica…', 'Clínicas', 'Pesquisar clínicas'],
  ['settings', 'Abrindo configurações…', 'Perfil', 'Revogar autorização de processamento'],
  ['training', null, 'Treinamento', 'Escolha o tipo de laudo antes de adicionar exemplos.'], // part of the main module
])('%s shows "%s" until its module is in, under the title "%s"', async (route, loading, heading, shown) => {
  const flow = await startFlow();
  flow.acceptConsent();
  render(AppShell, { flow, profile: flow.profile! });

  await flow.navigateTo(route);
  await tick();
  const content = screen.getByRole('region', { name: 'Conteúdo da tela' });
  if (loading === null) expect(content).toHaveTextContent(shown);
  else expect(within(content).getByRole('status')).toHaveTextContent(loading);
  // A module's first load is transformed on the spot: slow on a busy machine.
  await vi.waitFor(() => expect(content).toHaveTextContent(shown), { timeout: 15000 });
  expect(document.getElementById('screen-title')).toHaveTextContent(heading);

  await flow.navigateTo('home');
  await flow.navigateTo(route);
  await tick();
  expect(within(content).queryByRole('status')).toBeNull();
  expect(content).toHaveTextContent(shown);
});
