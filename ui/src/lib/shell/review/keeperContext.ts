import { contextKey, inject, provide } from '$lib/context/typedContext';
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

/** The key the keeper is provided under; a review screen is only ever shown inside one. Tests mount with it. */
export const REVIEW_KEEPER = contextKey<ReviewKeeping>(
  'review keeper',
  'the review screen is shown outside its keeper',
);

/** Gives the review screen below this component the keeper of the open review. Call it while the component is initialised. */
export function setReviewKeeper(keeper: ReviewKeeping): void {
  provide(REVIEW_KEEPER, keeper);
}

/** The keeper provided above. */
export function getReviewKeeper(): ReviewKeeping {
  return inject(REVIEW_KEEPER);
}
