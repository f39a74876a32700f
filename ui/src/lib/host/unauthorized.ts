import type { CommandError } from './errors';

/**
 * Receives the refusal and the number of the call it answered, so that a refusal of a call
 * sent before the current session began can be told apart.
 */
export type UnauthorizedHandler = (error: CommandError, callNumber: number) => void;

// The one hook through which a refused session takes the app back to sign-in.
let registered: UnauthorizedHandler | null = null;
// Every host call is numbered as it is sent.
let callsSent = 0;

/** Numbers a call about to be sent. */
export function numberCall(): number {
  callsSent += 1;
  return callsSent;
}

/** The number of the latest call sent; a session that begins now sees only higher ones. */
export function lastCallNumber(): number {
  return callsSent;
}

/** Registers the handler, replacing any other; the returned function removes only this one. */
export function setUnauthorizedHandler(handler: UnauthorizedHandler): () => void {
  registered = handler;
  return () => {
    if (registered === handler) registered = null;
  };
}

/** Hands a refused session to the registered handler, if any. */
export function notifyUnauthorized(error: CommandError, callNumber: number): void {
  const handler = registered;
  if (handler === null) return;
  try {
    handler(error, callNumber);
  } catch (cause) {
    // The caller must still receive the host's error, so the handler's own fault is only logged.
    console.error('unauthorized handler failed', cause);
  }
}
