import { z } from '$lib/zod';
import { text } from './values';

/** Why the host loaded the page again: its web process crashed or was killed, or ran out of memory. */
export const PageRestart = z.enum(['web_process_crashed', 'web_process_memory']);
export type PageRestart = z.output<typeof PageRestart>;

/** What the host holds for a page loaded again: why, and the copy the page before it kept. */
export const PageCopyReply = z.looseObject({
  restart: PageRestart.nullable(),
  copy: text.nullable(),
});
export type PageCopyReply = z.output<typeof PageCopyReply>;
