import type { Lifetime } from '$lib/lifetime';
import type { ReviewServices } from '$lib/review/model/types';
import type { EmissionStanding } from '$lib/review/screen/flow/screenProps';
import { contextEntry } from '$lib/context/typedContext';
import { REVIEW_SERVICES } from '$lib/review/session/servicesContext';
import { REVIEW_KEEPER, type ReviewKeeping } from '$lib/shell/review/keeperContext';
import type { StagedFileView } from '$lib/host/records/files';
import type { Route } from '$lib/shell/routes';

/** What a test hears of the review screen: the keeper's calls, one callback each. */
export interface ReviewCalls {
  onback?(): void;
  onfinished?(): void;
  onbalance?(balanceCents: number | null): void;
  onreference?(key: string, value: string): unknown;
  onattachments?(files: readonly StagedFileView[]): void;
  onnavigate?(route: Route): void;
  onemission?(standing: EmissionStanding): void;
  oncheck?(check: Lifetime): void;
}

/** A keeper that only reports the screen's calls to `on`. */
export function reportingKeeper(on: ReviewCalls = {}): ReviewKeeping {
  return {
    goBack: async () => on.onback?.(),
    leaveIssued: async () => on.onfinished?.(),
    navigate: async (route) => on.onnavigate?.(route),
    reloadProfile: async (cents) => on.onbalance?.(cents),
    saveReference: async (key, value) => {
      await on.onreference?.(key, value);
    },
    keepAttachments: (files) => on.onattachments?.(files),
    markEmission: (_review, standing) => on.onemission?.(standing),
    markCheck: (_review, check) => on.oncheck?.(check),
    keepReviewState: () => {},
    reviewStateChanged: () => {},
    keepNow: async () => {},
  };
}

/** The context a review screen is mounted with: its host calls and a keeper reporting to `on`. */
export function reviewContext(services: ReviewServices, on: ReviewCalls = {}): Map<symbol, unknown> {
  return new Map<symbol, unknown>([
    contextEntry(REVIEW_SERVICES, services),
    contextEntry(REVIEW_KEEPER, reportingKeeper(on)),
  ]);
}
