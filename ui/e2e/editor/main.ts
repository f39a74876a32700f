import { mount } from 'svelte';
import type { ChannelItem, ShellInternals } from '$lib/host/shell';
import EditorHarness from './EditorHarness.svelte';
import { harness } from './harness.svelte';

// The page of the editor's page tests: the document form of the conclusion
// editor over a scripted shell whose dictation events the test sends.

type Reply = { ok: unknown } | { error: unknown } | 'hold';

const replies = new Map<string, Reply>();
const callbacks = new Map<number, (item: ChannelItem) => void>();
const calls: Array<{ command: string; args: unknown }> = [];
let nextCallback = 1;
let session: { channel: number; index: number; end: () => void } | null = null;

const shell: ShellInternals = {
  invoke(command, args) {
    calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
    if (command === 'start_dictation') {
      return new Promise((resolve) => {
        const channel = (args.events as { __channel__: number }).__channel__;
        session = { channel, index: 0, end: () => resolve(null) };
      });
    }
    const reply = replies.get(command) ?? { ok: null };
    if (reply === 'hold') return new Promise(() => undefined);
    return 'error' in reply ? Promise.reject(reply.error) : Promise.resolve(reply.ok);
  },
  transformCallback(callback) {
    const id = nextCallback++;
    callbacks.set(id, callback);
    return id;
  },
  unregisterCallback(id) {
    callbacks.delete(id);
  },
};
window.__QUILLORA_INTERNALS__ = shell;

const control = {
  harness,
  calls,
  setText(text: string) {
    harness.text = text;
  },
  answer(command: string, reply: Reply) {
    replies.set(command, reply);
  },
  send(message: unknown) {
    if (session === null) throw new Error('no dictation session');
    callbacks.get(session.channel)?.({ index: session.index++, message });
  },
  finish() {
    if (session === null) return;
    callbacks.get(session.channel)?.({ index: session.index, end: true });
    session.end();
    session = null;
  },
};
(window as unknown as { __editor: typeof control }).__editor = control;

const target = document.getElementById('app');
if (target !== null) mount(EditorHarness, { target });
