import { onDestroy } from 'svelte';
import { contextKey, injectOptional, provide } from '$lib/context/typedContext';
import { Lifetime } from './lifetime';

type Source = () => Lifetime;

// Optional: a screen mounted on its own lives inside no other lifetime.
const KEY = contextKey<Source>('lifetime', 'no enclosing lifetime');

/**
 * Gives the components below this one the lifetime their own lifetimes live inside; a
 * function is read whenever one of them starts (the shell's session is replaced at sign-in).
 */
export function provideLifetime(lifetime: Lifetime | Source): void {
  provide(KEY, typeof lifetime === 'function' ? lifetime : () => lifetime);
}

/** The lifetime provided above this component, if any. Call it while the component is initialised. */
export function enclosingLifetime(): Lifetime | null {
  return injectOptional(KEY)?.() ?? null;
}

/**
 * The lifetime of the screen being initialised: inside the enclosing one (the session, when
 * the screen belongs to the shell), ended when the screen goes away, and provided to the
 * components inside it. Call it while the component is initialised.
 */
export function screenLifetime(): Lifetime {
  const own = new Lifetime(enclosingLifetime());
  provideLifetime(own);
  onDestroy(() => own.end());
  return own;
}
