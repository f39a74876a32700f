import { contextKey, inject, provide } from '$lib/context/typedContext';
import type { ReviewServices } from '../model/types';

/** The key the review's host calls are provided under; tests mount with it. */
export const REVIEW_SERVICES = contextKey<ReviewServices>(
  'review services',
  'the review screen is shown without its host calls',
);

/** Gives the reviews opened below this component their host calls. Call it while the component is initialised. */
export function setReviewServices(services: ReviewServices): void {
  provide(REVIEW_SERVICES, services);
}

/** The review's host calls provided above: the shell's, or a test's own. */
export function getReviewServices(): ReviewServices {
  return inject(REVIEW_SERVICES);
}
