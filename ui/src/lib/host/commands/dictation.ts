import { Channel } from '../channel';
import { bridgeError, NATIVE_HOST_UNAVAILABLE } from '../errors';
import { shellInternals } from '../shell';
import type { PageCommandArguments } from './declared';

// The two dictation commands go to the shell's invoke directly, not through `invokeCommand`:
// the editor ends every failure of theirs in the same interruption text, and start_dictation
// answers only when the host's dictation ends.

/** What the service's conclusion builder gets to work with while the physician dictates. */
export interface DictationBuilder {
  report_kind: string;
  style_guide: string | null;
  extracted: Record<string, unknown>;
  auto_intent: true;
  body: string;
  cursor_utf16?: number;
}

function requireShell() {
  const shell = shellInternals();
  if (shell === null) throw bridgeError(NATIVE_HOST_UNAVAILABLE);
  return shell;
}

/** Runs one dictation; resolves or fails when the host's dictation ends. */
export async function startDictation(
  onEvent: (event: unknown) => void,
  builder: DictationBuilder | null,
): Promise<void> {
  const shell = requireShell();
  const events = new Channel<unknown>(onEvent, shell);
  try {
    await shell.invoke('start_dictation', {
      events: events.reference,
      builder: builder === null ? null : { type: 'builder', ...builder },
    } satisfies PageCommandArguments['start_dictation']);
  } catch (failure) {
    // A refused start sends no end marker: the channel is let go here.
    events.close();
    throw failure;
  }
}

/** Asks the running dictation to finish (its last words still arrive) or, with cancel, to close at once. */
export async function stopDictation(cancel = false): Promise<void> {
  await requireShell().invoke('stop_dictation', { cancel } satisfies PageCommandArguments['stop_dictation']);
}
