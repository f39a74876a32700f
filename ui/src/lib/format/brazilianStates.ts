export interface BrazilianState {
  code: string;
  name: string;
}

/** The 27 federative units, in the order the lists show them. */
export const BRAZILIAN_STATES: readonly BrazilianState[] = Object.freeze(
  (
    [
      ['AC', 'Acre'],
      ['AL', 'Alagoas'],
      ['AP', 'Amapá'],
      ['AM', 'Amazonas'],
      ['BA', 'Bahia'],
      ['CE', 'Ceará'],
      ['DF', 'Distrito Federal'],
      ['ES', 'Espírito Santo'],
      ['GO', 'Goiás'],
      ['MA', 'Maranhão'],
      ['MT', 'Mato Grosso'],
      ['MS', 'Mato Grosso do Sul'],
      ['MG', 'Minas Gerais'],
      ['PA', 'Pará'],
      ['PB', 'Paraíba'],
      ['PR', 'Paraná'],
      ['PE', 'Pernambuco'],
      ['PI', 'Piauí'],
      ['RJ', 'Rio de Janeiro'],
      ['RN', 'Rio Grande do Norte'],
      ['RS', 'Rio Grande do Sul'],
      ['RO', 'Rondônia'],
      ['RR', 'Roraima'],
      ['SC', 'Santa Catarina'],
      ['SP', 'São Paulo'],
      ['SE', 'Sergipe'],
      ['TO', 'Tocantins'],
    ] as const
  ).map(([code, name]) => Object.freeze({ code, name })),
);

/** "AC — Acre", as a choice is shown. */
export function brazilianStateLabel(state: BrazilianState): string {
  return `${state.code} — ${state.name}`;
}

export function isBrazilianStateCode(code: unknown): boolean {
  return BRAZILIAN_STATES.some((state) => state.code === code);
}
