import { normalizeSearchText } from '$lib/format';
import { Latest, type Lifetime } from '$lib/lifetime';
import type { Report, ReportSchemaDocument } from '$lib/schema/document';
import { KindDetail } from './kindDetail.svelte';
import type { TrainingServices } from './services';

/** What the training screen reads from the view that hosts it, as it is now. */
export interface TrainingScreenDeps {
  schema: () => ReportSchemaDocument;
  services: () => TrainingServices;
}

/**
 * The training screen: the search among the report kinds and the one kind chosen. Each
 * chosen kind lives inside the screen's lifetime and ends when it is left or replaced, with
 * all it still waits for.
 */
export class TrainingScreen {
  readonly #deps: TrainingScreenDeps;
  readonly #chosen: Latest;
  #search = $state('');
  #kind = $state.raw<KindDetail | null>(null);

  readonly #kinds = $derived.by(() => {
    const wanted = normalizeSearchText(this.#search);
    return this.#deps.schema().reports.filter((report) => normalizeSearchText(report.title).includes(wanted));
  });

  constructor(deps: TrainingScreenDeps, life: Lifetime) {
    this.#deps = deps;
    this.#chosen = new Latest(life);
  }

  get search(): string {
    return this.#search;
  }

  /** The kinds whose title holds the search. */
  get kinds(): readonly Report[] {
    return this.#kinds;
  }

  /** The chosen kind, or null while the kinds are listed. */
  get kind(): KindDetail | null {
    return this.#kind;
  }

  get kindTitle(): string {
    const kind = this.#kind?.reportKind ?? '';
    return this.#deps.schema().reports.find((report) => report.report_kind === kind)?.title ?? kind;
  }

  setSearch(text: string): void {
    this.#search = text;
  }

  /** A new kind: what was asked for the previous one is dropped. */
  choose(reportKind: string): void {
    const kind = new KindDetail(reportKind, this.#chosen.begin(), this.#deps.services());
    this.#kind = kind;
    kind.watch();
  }

  leave(): void {
    this.#chosen.end();
    this.#kind = null;
  }
}
