import type { PageRestart } from '$lib/host/records/pageCopy';
import { isPlainMap } from '../../review/model/values';
import type { KeptOpenReview } from '../review/reviewKeeper.svelte';
import { ROUTES, type Route } from '../routes';

/**
 * The page's copy of its state, kept in the host's memory (never on disk) so that a page
 * loaded again after its web process ended takes up where this one stood: the screen, the
 * consent of the session and the open review. It belongs to the signed-in physician whose
 * session kept it.
 */
export interface PageCopy {
  version: typeof PAGE_COPY_VERSION;
  userID: string;
  route: Route;
  consent: boolean;
  review: KeptOpenReview | null;
}

export const PAGE_COPY_VERSION = 1;

/** What the physician reads once the page is back. */
export function restartNotice(restart: PageRestart, reviewReopened: boolean): string {
  const what =
    restart === 'web_process_memory'
      ? 'O processo que mostra as telas do Quillora ultrapassou o limite de memória e foi encerrado'
      : 'O processo que mostra as telas do Quillora terminou inesperadamente';
  const review = reviewReopened ? ' O laudo aberto foi restaurado como estava.' : '';
  return `${what}. A janela foi carregada de novo, com a sua sessão.${review}`;
}

export function writePageCopy(copy: PageCopy): string {
  return JSON.stringify(copy);
}

/**
 * The copy the page before this one kept, if it is one this page can take up: of this build's
 * shape and of the physician signed in now. Anything else is no copy at all.
 */
export function readPageCopy(text: string | null, userID: string): PageCopy | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isPlainMap(value)) return null;
  const { version, userID: owner, route, consent, review } = value;
  if (version !== PAGE_COPY_VERSION || owner !== userID) return null;
  if (typeof route !== 'string' || !(ROUTES as string[]).includes(route)) return null;
  if (typeof consent !== 'boolean') return null;
  if (review !== null && !keptReviewShape(review)) return null;
  return { version, userID, route: route as Route, consent, review: review as KeptOpenReview | null };
}

function keptReviewShape(review: unknown): boolean {
  if (!isPlainMap(review) || !isPlainMap(review.seed)) return false;
  if (typeof review.seed.reportKind !== 'string') return false;
  const state = review.state;
  return (
    state === null || (isPlainMap(state) && isPlainMap(state.snapshot) && typeof state.emission === 'string')
  );
}
