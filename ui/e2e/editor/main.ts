import { mount } from 'svelte';
import { installFakeShell, Rejection } from '../../src/test/fakeShell';
import { scriptDictation } from '../../src/test/scriptedDictation';
import EditorHarness from './EditorHarness.svelte';
import { harness } from './harness.svelte';

// The page of the editor's page tests: the document form of the conclusion
// editor over the unit tests' stand-in shell, whose dictation the test plays.

const shell = installFakeShell();
const dictation = scriptDictation(shell);
shell.answer('builder_conclusion', () => new Promise(() => undefined));

const control = {
  harness,
  calls: shell.calls,
  setText(text: string) {
    harness.text = text;
  },
  setDisabled(disabled: boolean) {
    harness.disabled = disabled;
  },
  answer(command: string, reply: { ok: unknown } | { error: unknown }) {
    shell.answer(command, () => ('error' in reply ? new Rejection(reply.error) : reply.ok));
  },
  send: (message: Record<string, unknown>) => dictation.last().send(message),
  finish: () => dictation.last().finish(),
};
(window as unknown as { __editor: typeof control }).__editor = control;

const target = document.getElementById('app');
if (target !== null) mount(EditorHarness, { target });
