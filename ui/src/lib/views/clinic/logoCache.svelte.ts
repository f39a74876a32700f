import { SvelteMap } from 'svelte/reactivity';
import type { ClinicRecord } from '$lib/host/records/profile';

/**
 * The clinics' logos as data URLs, by clinic id, for as long as the screen lives. A fetch
 * that was overtaken by an upload or a removal of the same clinic's logo is dropped, so no
 * clinic ever shows a logo it no longer has.
 */
export class ClinicLogoCache {
  readonly #urls = new SvelteMap<string, string>();
  readonly #changes = new Map<string, number>();
  readonly #fetching = new Set<string>();
  readonly #fetch: (clinicId: string) => Promise<string>;
  #closed = false;

  constructor(fetch: (clinicId: string) => Promise<string>) {
    this.#fetch = fetch;
  }

  get(clinicId: string): string | undefined {
    return this.#urls.get(clinicId);
  }

  /** Fetches, all at once, the logos of the clinics that have one and are not held yet; failures leave no entry. */
  load(clinics: readonly ClinicRecord[]): void {
    for (const clinic of clinics) {
      const id = clinic.id;
      if (!clinic.has_logo || this.#urls.has(id) || this.#fetching.has(id)) continue;
      const change = this.#change(id);
      this.#fetching.add(id);
      this.#fetch(id)
        .then((url) => {
          if (!this.#closed && this.#change(id) === change) this.#urls.set(id, url);
        })
        .catch(() => undefined)
        .finally(() => this.#fetching.delete(id));
    }
  }

  put(clinicId: string, url: string): void {
    this.#bump(clinicId);
    this.#urls.set(clinicId, url);
  }

  drop(clinicId: string): void {
    this.#bump(clinicId);
    this.#urls.delete(clinicId);
  }

  close(): void {
    this.#closed = true;
  }

  #change(clinicId: string): number {
    return this.#changes.get(clinicId) ?? 0;
  }

  #bump(clinicId: string): void {
    this.#changes.set(clinicId, this.#change(clinicId) + 1);
    this.#fetching.delete(clinicId);
  }
}
