import { render, screen, within } from '@testing-library/svelte';
import { describe, expect, it } from 'vitest';
import CalculationSummaryPanel from './CalculationSummaryPanel.svelte';

const WAITING =
  'Quando os dados obrigatórios estiverem completos, o servidor apresentará aqui os resultados, referências e limites deste exame.';

describe('CalculationSummaryPanel', () => {
  it('shows the sections of current results, then the general warnings', () => {
    render(CalculationSummaryPanel, {
      props: {
        fmf: { efw: { efw_grams: 2345.6 }, boundaries: ['a', 'b'], warnings: ['Confira a DUM.'] },
        current: true,
        status: 'current',
      },
    });
    const panel = screen.getByRole('region', { name: 'Conclusão prévia' });
    expect(
      within(panel)
        .getAllByRole('heading', { level: 3 })
        .map((heading) => heading.textContent),
    ).toEqual(['Peso fetal estimado', 'Referências e limites']);
    expect(within(panel).getByText('Peso calculado').nextElementSibling).toHaveTextContent('2.346 g');
    expect(within(panel).getByText('O laudo não avalia: a · b')).toBeInTheDocument();
    expect(within(panel).getByText('Confira a DUM.')).toBeInTheDocument();
  });

  it.each([
    [
      'results with no section',
      { ok: true },
      true,
      'current',
      'Ainda não há resultado agregado para os dados informados.',
    ],
    [
      'a pending calculation',
      { efw: { efw_grams: 1 } },
      false,
      'pending',
      'Atualizando a conclusão prévia com os dados informados…',
    ],
    ['a failed calculation over old results', { efw: { efw_grams: 1 } }, false, 'failed', WAITING],
    ['no results yet', null, true, 'current', WAITING],
  ] as const)('shows %s as a text, not stale figures', (_case, fmf, current, status, text) => {
    render(CalculationSummaryPanel, { props: { title: 'Resultados conferidos', fmf, current, status } });
    const panel = screen.getByRole('region', { name: 'Resultados conferidos' });
    expect(panel).toHaveTextContent(text);
    expect(within(panel).queryByText('Peso calculado')).toBeNull();
  });
});
