import { getContext, setContext } from 'svelte';
import type { AppFlow } from './appFlow.svelte';

const KEY = Symbol('app flow');

/** Gives the routed screens below this component the signed-in flow. Call it while the component is initialised. */
export function setAppFlow(flow: AppFlow): void {
  setContext<AppFlow>(KEY, flow);
}

/** The signed-in flow provided above; a routed screen is only ever shown inside the shell. */
export function getAppFlow(): AppFlow {
  const flow = getContext<AppFlow | undefined>(KEY);
  if (flow === undefined) throw new Error('a routed screen is shown outside the shell');
  return flow;
}
