import { composedValues } from '$lib/format/composedText';
import type { z } from '$lib/zod';
import { PAGE_ANSWERS, type AnswerOf, type ArgumentsOf, type PageCommand } from './commands/declared';
import {
  bridgeError,
  INVALID_SERVER_RESPONSE,
  isCommandError,
  NATIVE_ERROR,
  NATIVE_HOST_UNAVAILABLE,
  UNAUTHORIZED,
} from './errors';
import { shellInternals } from './shell';
import { notifyUnauthorized, numberCall } from './unauthorized';

export type CommandArgs = Record<string, unknown>;

/**
 * Calls a host command and resolves with its result unchecked. Every failure
 * is a command error: the host's own unchanged, anything else mapped to one
 * of the bridge's codes.
 */
export async function invokeCommand<C extends PageCommand>(
  command: C,
  ...[args]: ArgumentsOf<C>
): Promise<unknown> {
  const shell = shellInternals();
  if (shell === null) throw bridgeError(NATIVE_HOST_UNAVAILABLE);
  const callNumber = numberCall();
  try {
    // Whatever the physician typed, pasted or dictated reaches the service composed: a name
    // pasted as "e" and a combining accent is the same patient as one typed with a dead key.
    return await shell.invoke(command, composedValues((args ?? {}) as CommandArgs));
  } catch (failure) {
    if (isCommandError(failure)) {
      if (failure.code === UNAUTHORIZED) notifyUnauthorized(failure, callNumber);
      throw failure;
    }
    // Shell texts (unknown command, bad arguments) are not for the physician's eyes.
    throw bridgeError(NATIVE_ERROR);
  }
}

/** Calls a host command and resolves only with a result that satisfies the record's rules. */
export async function invokeParsed<T extends z.ZodType, C extends PageCommand>(
  record: T,
  command: C,
  ...args: ArgumentsOf<C>
): Promise<z.output<T>> {
  const result = await invokeCommand(command, ...args);
  const checked = record.safeParse(result);
  if (!checked.success) throw bridgeError(INVALID_SERVER_RESPONSE);
  return checked.data;
}

/** Calls a page command and resolves only with an answer its declared record accepts. */
export function invokeDeclared<C extends PageCommand>(
  command: C,
  ...args: ArgumentsOf<C>
): Promise<AnswerOf<C>> {
  const record: z.ZodType = PAGE_ANSWERS[command];
  return invokeParsed(record, command, ...args) as Promise<AnswerOf<C>>;
}
