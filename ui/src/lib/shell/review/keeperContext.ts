import { getContext, setContext } from 'svelte';
import type { ReviewKeeper } from './reviewKeeper.svelte';

/** What the review screen asks of the shell's keeper: its ways out and what it reports back. */
export type ReviewKeeping = Pick<
  ReviewKeeper,
  | 'goBack'
  | 'leaveIssued'
  | 'navigate'
  | 'reloadProfile'
  | 'saveReference'
  | 'keepAttachments'
  | 'markEmission'
  | 'markCheck'
  | 'keepReviewState'
  | 'reviewStateChanged'
  | 'keepNow'
>;

/** The key the keeper is provided under; tests mount with it. */
export const REVIEW_KEEPER_CONTEXT = Symbol('review keeper');

/** Gives the review screen below this component the keeper of the open review. Call it while the component is initialised. */
export function setReviewKeeper(keeper: ReviewKeeping): void {
  setContext<ReviewKeeping>(REVIEW_KEEPER_CONTEXT, keeper);
}

/** The keeper provided above; a review screen is only ever shown inside one. */
export function getReviewKeeper(): ReviewKeeping {
  const keeper = getContext<ReviewKeeping | undefined>(REVIEW_KEEPER_CONTEXT);
  if (keeper === undefined) throw new Error('the review screen is shown outside its keeper');
  return keeper;
}
