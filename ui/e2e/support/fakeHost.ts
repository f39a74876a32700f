/** How one call of a command answers in the page. */
export type Reply = { ok: unknown } | { error: unknown } | { hold: string };

/** Replies by command; a list answers successive calls, its last entry repeating. */
export type Scenario = Record<string, Reply | Reply[]>;

export interface RecordedCall {
  command: string;
  args: Record<string, unknown>;
}

export interface FakeHostControl {
  calls: RecordedCall[];
  answer(command: string, replies: Reply | Reply[]): void;
  release(hold: string, reply: { ok: unknown } | { error: unknown }): boolean;
  held(): string[];
}

declare global {
  interface Window {
    __fakeHost?: FakeHostControl;
  }
}

/**
 * Installed before the app's script: stands in for the desktop shell's page
 * interface. Runs in the page, so it may use nothing from this module's scope.
 */
export function installFakeHost(scenario: Scenario): void {
  type Pending = { resolve: (value: unknown) => void; reject: (reason: unknown) => void };
  const queues = new Map<string, Reply[]>();
  const pending = new Map<string, Pending>();
  const calls: RecordedCall[] = [];
  const setReplies = (command: string, replies: Reply | Reply[]) =>
    queues.set(command, Array.isArray(replies) ? [...replies] : [replies]);
  for (const [command, replies] of Object.entries(scenario)) setReplies(command, replies);

  const clone = <T>(value: T): T => (value === undefined ? value : JSON.parse(JSON.stringify(value)));
  const nextReply = (command: string): Reply | undefined => {
    const queue = queues.get(command);
    if (queue === undefined || queue.length === 0) return undefined;
    return queue.length > 1 ? queue.shift() : queue[0];
  };

  let nextCallback = 1;
  window.__QUILLORA_INTERNALS__ = {
    invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
      calls.push({ command, args: clone(args) });
      const reply = nextReply(command);
      if (reply === undefined) return Promise.reject(`Command ${command} not found`);
      if ('hold' in reply)
        return new Promise((resolve, reject) => pending.set(reply.hold, { resolve, reject }));
      if ('error' in reply) return Promise.reject(clone(reply.error));
      return Promise.resolve(clone(reply.ok));
    },
    transformCallback() {
      return nextCallback++;
    },
    unregisterCallback() {},
  };
  window.__fakeHost = {
    calls,
    answer: setReplies,
    release(hold, reply) {
      const waiting = pending.get(hold);
      if (waiting === undefined) return false;
      pending.delete(hold);
      if ('error' in reply) waiting.reject(clone(reply.error));
      else waiting.resolve(clone(reply.ok));
      return true;
    },
    held: () => [...pending.keys()],
  };
}
