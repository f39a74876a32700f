import { Channel } from '../channel';
import { shellInternals } from '../shell';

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
  shell.invoke('watch_session_notices', { events: channel.reference }).catch(() => channel.close());
  return channel;
}
