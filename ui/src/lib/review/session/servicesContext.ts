import { getContext, setContext } from 'svelte';
import type { ReviewServices } from '../model/types';
import { defaultReviewServices } from './services';

/** The key the review's host calls are provided under; tests mount with it. */
export const REVIEW_SERVICES_CONTEXT = Symbol('review services');

/** Gives the reviews opened below this component their host calls. Call it while the component is initialised. */
export function setReviewServices(services: ReviewServices): void {
  setContext<ReviewServices>(REVIEW_SERVICES_CONTEXT, services);
}

/** The review's host calls provided above, the host's own where none are. */
export function getReviewServices(): ReviewServices {
  return getContext<ReviewServices | undefined>(REVIEW_SERVICES_CONTEXT) ?? defaultReviewServices;
}
