import { SvelteMap } from 'svelte/reactivity';
import type { ClinicRecord } from '$lib/host/records/profile';
import type { Lifetime } from '$lib/lifetime';

/**
 * The clinics' logos as data URLs, by clinic id, for as long as the screen lives. A fetch
 * that was overtaken by an upload or a removal of the same clinic's logo is dropped, so no
 * clinic ever shows a logo it no longer has.
 */
export class ClinicLogoCache {
  readonly #urls = new SvelteMap<string, string>();
  // The running fetch of each clinic's logo, ended by an upload or a removal.
  readonly #fetches = new Map<string, Lifetime>();
  readonly #fetch: (clinicId: string) => Promise<string>;
  readonly #screen: Lifetime;

  constructor(fetch: (clinicId: string) => Promise<string>, screen: Lifetime) {
    this.#fetch = fetch;
    this.#screen = screen;
  }

  get(clinicId: string): string | undefined {
    return this.#urls.get(clinicId);
  }

  /** Fetches, all at once, the logos of the clinics that have one and are not held yet; failures leave no entry. */
  load(clinics: readonly ClinicRecord[]): void {
    for (const clinic of clinics) {
      const id = clinic.id;
      if (!clinic.has_logo || this.#urls.has(id) || this.#fetches.get(id)?.waiting) continue;
      const request = this.#screen.child();
      this.#fetches.set(id, request);
      request
        .answer(this.#fetch(id))
        .then((url) => this.#urls.set(id, url))
        .catch(() => undefined)
        .finally(() => request.end());
    }
  }

  put(clinicId: string, url: string): void {
    this.#overtake(clinicId);
    this.#urls.set(clinicId, url);
  }

  drop(clinicId: string): void {
    this.#overtake(clinicId);
    this.#urls.delete(clinicId);
  }

  #overtake(clinicId: string): void {
    this.#fetches.get(clinicId)?.end();
    this.#fetches.delete(clinicId);
  }
}
