import type { CalculationState } from '../../model/lifecycle';
import type { ResultAnnotation } from './annotations';

/** One field's or group's results, named as the physician reads them. */
export interface NamedResults {
  name: string;
  results: readonly ResultAnnotation[];
}

function spoken(result: ResultAnnotation): string {
  return result.kind === 'labeled_value' ? `${result.label} ${result.value}` : result.text;
}

/**
 * The one announcement of the form's calculation results: after a
 * recalculation has answered, the fields and groups whose results changed,
 * each named once. The first results are remembered and not announced, and
 * nothing is said while the results are not current.
 */
export class ResultsAnnouncer {
  #spoken: Map<string, string> | null = null;

  next(named: readonly NamedResults[], state: CalculationState, current: boolean): string {
    if (state === 'pending' || !current) return '';
    const now = new Map(
      named
        .filter((entry) => entry.results.length > 0)
        .map((entry) => [entry.name, entry.results.map(spoken).join(', ')]),
    );
    const before = this.#spoken;
    this.#spoken = now;
    if (before === null) return '';
    const changed = [...now].filter(([name, text]) => before.get(name) !== text);
    if (changed.length === 0) return '';
    return `Resultados atualizados. ${changed.map(([name, text]) => `${name}: ${text}.`).join(' ')}`;
  }
}
