import { getContext, hasContext, setContext } from 'svelte';

/**
 * A context's typed key: what it carries and what a component read outside its provider is
 * told. A test mounts with `key.id` in its context map.
 */
export interface ContextKey<T> {
  readonly id: symbol;
  readonly missing: string;
  /** Only carries the type; never set. */
  readonly _type?: T;
}

/** A key for one service handed down by context; `missing` is the error where none is provided. */
export function contextKey<T>(name: string, missing: string): ContextKey<T> {
  return { id: Symbol(name), missing };
}

/** Gives the components below this one `value` under `key`. Call it while the component is initialised. */
export function provide<T>(key: ContextKey<T>, value: T): void {
  setContext<T>(key.id, value);
}

/** The value provided above; a forgotten provider fails here, loudly, not later with a missing service. */
export function inject<T>(key: ContextKey<T>): T {
  if (!hasContext(key.id)) throw new Error(key.missing);
  return getContext<T>(key.id);
}

/** The value provided above, or `fallback` (undefined when left out) where nothing provides one. */
export function injectOptional<T>(key: ContextKey<T>): T | undefined;
export function injectOptional<T>(key: ContextKey<T>, fallback: T): T;
export function injectOptional<T>(key: ContextKey<T>, fallback?: T): T | undefined {
  return hasContext(key.id) ? getContext<T>(key.id) : fallback;
}

/** The entry a test's context map holds for `key`. */
export function contextEntry<T>(key: ContextKey<T>, value: T): [symbol, unknown] {
  return [key.id, value];
}
