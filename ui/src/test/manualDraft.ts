import { PLACEHOLDER_PATIENT } from '$lib/review/model/constants';
import type { ManualDraft } from '$lib/shell/review/reviewKeeper.svelte';

/** What the new-report screen hands over for a blank report of a kind, before any patient is known. */
export function manualDraft(reportKind = 'tireoide', initialStyleGuide?: string): ManualDraft {
  return {
    mode: 'manual',
    reportKind,
    patient: { ...PLACEHOLDER_PATIENT },
    blankEditor: true,
    ...(initialStyleGuide === undefined ? {} : { initialStyleGuide }),
  };
}
