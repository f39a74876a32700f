import type { CommandError } from './errors';

export type UnauthorizedHandler = (error: CommandError) => void;

// The one hook through which a refused session takes the app back to sign-in.
let registered: UnauthorizedHandler | null = null;

/** Registers the handler, replacing any other; the returned function removes only this one. */
export function setUnauthorizedHandler(handler: UnauthorizedHandler): () => void {
  registered = handler;
  return () => {
    if (registered === handler) registered = null;
  };
}

/** Hands a refused session to the registered handler, if any. */
export function notifyUnauthorized(error: CommandError): void {
  const handler = registered;
  if (handler === null) return;
  try {
    handler(error);
  } catch (cause) {
    // The caller must still receive the host's error, so the handler's own fault is only logged.
    console.error('unauthorized handler failed', cause);
  }
}
