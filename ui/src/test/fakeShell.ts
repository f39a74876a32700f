import type { ChannelItem, ShellInternals } from '$lib/host/shell';

export interface FakeShell extends ShellInternals {
  calls: Array<{ command: string; args: Record<string, unknown> }>;
  /** Sets how the next calls of a command answer. */
  answer(command: string, reply: (args: Record<string, unknown>) => unknown): void;
  /** Sends an item to a registered channel callback, as the shell would. */
  deliver(id: number, item: ChannelItem): void;
  registered(): number[];
  uninstall(): void;
}

/** Throw this from an answer to make the call reject with `failure`. */
export class Rejection {
  constructor(readonly failure: unknown) {}
}

/** Installs a stand-in for the desktop shell's page interface on window. */
export function installFakeShell(): FakeShell {
  const replies = new Map<string, (args: Record<string, unknown>) => unknown>();
  const callbacks = new Map<number, (item: ChannelItem) => void>();
  let nextId = 1;

  const shell: FakeShell = {
    calls: [],
    async invoke(command, args) {
      shell.calls.push({ command, args });
      const reply = replies.get(command);
      if (!reply) throw `Command ${command} not found`;
      const value = reply(args);
      if (value instanceof Rejection) throw value.failure;
      return value;
    },
    transformCallback(callback) {
      const id = nextId++;
      callbacks.set(id, callback);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    answer(command, reply) {
      replies.set(command, reply);
    },
    deliver(id, item) {
      callbacks.get(id)?.(item);
    },
    registered() {
      return [...callbacks.keys()];
    },
    uninstall() {
      delete window.__QUILLORA_INTERNALS__;
    },
  };
  window.__QUILLORA_INTERNALS__ = shell;
  return shell;
}
