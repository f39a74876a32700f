/** One item the shell delivers to a channel callback, in any order. */
export type ChannelItem = { index: number; message: unknown } | { index: number; end: true };

/** The page interface that the desktop shell installs on the window. */
export interface ShellInternals {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  transformCallback(callback: (item: ChannelItem) => void, once: boolean): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    __QUILLORA_INTERNALS__?: ShellInternals;
  }
}

/** The shell's page interface, or null when the page runs in an ordinary browser. */
export function shellInternals(): ShellInternals | null {
  if (typeof window === 'undefined') return null;
  return window.__QUILLORA_INTERNALS__ ?? null;
}

/** True when the page runs inside the desktop shell. */
export function hasNativeHost(): boolean {
  return shellInternals() !== null;
}
