import { contextKey, inject, provide } from '$lib/context/typedContext';
import type { AppFlow } from './appFlow.svelte';

/** The key the signed-in flow is provided under; a routed screen is only ever shown inside the shell. */
export const APP_FLOW = contextKey<AppFlow>('app flow', 'a routed screen is shown outside the shell');

/** Gives the routed screens below this component the signed-in flow. Call it while the component is initialised. */
export function setAppFlow(flow: AppFlow): void {
  provide(APP_FLOW, flow);
}

/** The signed-in flow provided above. */
export function getAppFlow(): AppFlow {
  return inject(APP_FLOW);
}
