import { invokeDeclared } from '../invoke';
import type { PageCopyReply } from '../records/pageCopy';
import { hasNativeHost } from '../shell';

/** Keeps the page's copy of its state in the host's memory (null drops it). */
export function keepPageCopy(copy: string | null): Promise<unknown> {
  return invokeDeclared('keep_page_copy', { copy });
}

/** Outside the shell no page came before this one. */
export async function readPageCopy(): Promise<PageCopyReply> {
  if (!hasNativeHost()) return { restart: null, copy: null };
  return invokeDeclared('page_copy');
}
