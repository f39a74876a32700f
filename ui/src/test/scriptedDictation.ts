import { deferred, type Deferred } from './deferred';
import type { FakeShell } from './fakeShell';

/** One start_dictation call: the test plays the host's events and ends the session. */
export interface ScriptedRun {
  builder: unknown;
  /** Sends the next event on the run's channel, as the host does. */
  send(event: Record<string, unknown>): void;
  /** Ends the session: the command answers null. */
  finish(): void;
  fail(error: unknown): void;
}

export interface ScriptedDictation {
  runs: ScriptedRun[];
  last(): ScriptedRun;
  /** The cancel flag of every stop_dictation call. */
  stops: boolean[];
  /** Makes the next stop_dictation calls fail. */
  failStops(error: unknown): void;
}

export function scriptDictation(shell: FakeShell): ScriptedDictation {
  const runs: ScriptedRun[] = [];
  const stops: boolean[] = [];
  let stopFailure: { error: unknown } | null = null;
  shell.answer('start_dictation', (args) => {
    const channel = (args.events as { __channel__: number }).__channel__;
    const session: Deferred<null> = deferred();
    let index = 0;
    runs.push({
      builder: args.builder,
      send: (message) => shell.deliver(channel, { index: index++, message }),
      finish() {
        shell.deliver(channel, { index, end: true });
        session.resolve(null);
      },
      fail(error) {
        shell.deliver(channel, { index, end: true });
        session.reject(error);
      },
    });
    return session.promise;
  });
  shell.answer('stop_dictation', (args) => {
    stops.push(args.cancel as boolean);
    if (stopFailure !== null) return Promise.reject(stopFailure.error);
    return null;
  });
  return {
    runs,
    stops,
    last() {
      const run = runs.at(-1);
      if (run === undefined) throw new Error('start_dictation was not called');
      return run;
    },
    failStops(error) {
      stopFailure = { error };
    },
  };
}
