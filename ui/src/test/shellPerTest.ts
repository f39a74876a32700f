import { afterEach, beforeEach } from 'vitest';
import { AppFlow } from '$lib/shell/flow/appFlow.svelte';
import { settle } from './deferred';
import type { FakeShell } from './fakeShell';
import { installSignedInShell } from './signedInShell';

const running: Array<() => void> = [];

/**
 * A fake shell for each test of the file: installed before it (signed in unless `install`
 * says otherwise); after it, the flows the test started are stopped and the shell removed.
 * What comes back stands for the shell of the test that runs.
 */
export function shellForEachTest(install: () => FakeShell = installSignedInShell): FakeShell {
  let current: FakeShell | undefined;
  beforeEach(() => {
    current = install();
  });
  afterEach(() => {
    stopFlows();
    current?.uninstall();
    current = undefined;
  });
  return new Proxy({} as FakeShell, {
    get(_, key) {
      if (current === undefined) throw new Error('the fake shell is there only while a test runs');
      return Reflect.get(current, key);
    },
  });
}

/** Starts a flow on the shell and lets its start-up answers in; it stops after the test. */
export async function startFlow(): Promise<AppFlow> {
  const flow = new AppFlow();
  running.push(flow.start());
  await settle();
  return flow;
}

/** Stops the flows started so far, as closing the application does. */
export function stopFlows(): void {
  for (const stop of running.splice(0)) stop();
}
