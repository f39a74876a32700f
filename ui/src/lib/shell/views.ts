import type { ViewLoader } from './LazyView.svelte';

// The review's screen is a module of its own too, fetched the first time a review opens; the
// routed screens' modules are in the route table (`routes.ts`).
export const loadReviewView: ViewLoader = () => import('$lib/review/screen/ReviewView.svelte');
