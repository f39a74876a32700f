import { Channel } from '../channel';
import { shellInternals } from '../shell';
import type { PageCommandArguments } from './declared';

function isNotice(item: unknown): item is { message: string } {
  return (
    typeof item === 'object' &&
    item !== null &&
    typeof (item as { message?: unknown }).message === 'string' &&
    (item as { message: string }).message.trim() !== ''
  );
}

/**
 * Hears what the host tells of the signed-in session by itself (a keyring that could not keep
 * it) until the channel is closed; the host keeps only the newest one. Null outside the shell.
 */
export function watchSessionNotices(onnotice: (message: string) => void): Channel | null {
  const shell = shellInternals();
  if (shell === null) return null;
  const channel = new Channel<unknown>((item) => {
    if (isNotice(item)) onnotice(item.message);
  }, shell);
  const args = { events: channel.reference } satisfies PageCommandArguments['watch_session_notices'];
  shell.invoke('watch_session_notices', args).catch(() => channel.close());
  return channel;
}
