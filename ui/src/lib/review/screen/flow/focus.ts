import { tick } from 'svelte';
import { currentFocus, focusWhenRendered } from '$lib/focus/focusWhenRendered';
import type { ValidationIssue } from '$lib/host/records/validation';
import {
  CONCLUSION_ELEMENT_ID,
  elementIdForKey,
  firstIssueKey,
  isDocumentKey,
  isInlineKey,
  isReferenceKey,
} from '../issueRoutes';

/**
 * After the next rendering and animation frame, so that elements shown by the
 * change exist, and only while the focus is where it was when the move was
 * asked for (by default, now).
 */
export async function focusAfterRender(id: string, since: Element | null = currentFocus()): Promise<void> {
  await focusWhenRendered(id, { since, scroll: true, afterFrame: true });
}

/** Keyboard users continue from the heading unless something on the review still holds the focus. */
export async function focusOnActivation(): Promise<void> {
  await tick();
  const focused = document.activeElement;
  const id = focused === null || focused === document.body ? 'screen-title' : 'review-content';
  document.getElementById(id)?.focus();
}

/** Focuses an element a dialog shows, once the dialog has rendered it. */
export function focusInDialog(id: string): void {
  void tick().then(() => requestAnimationFrame(() => document.getElementById(id)?.focus()));
}

/** Brings the conclusion into view. */
export function scrollToConclusion(): void {
  document.getElementById(CONCLUSION_ELEMENT_ID)?.scrollIntoView({ behavior: 'smooth', block: 'center' });
}

/** What the focus routing needs of the rest of the review. */
export interface FocusTargets {
  readonly isDocumentReview: boolean;
  /** The keys of the report's form. */
  readonly groupFieldKeys: ReadonlySet<string>;
  /** Whether the patient is identified on the review (the patient step's inputs). */
  resolvesPatientInline(): boolean;
  /** The issues of the screen's snapshot. */
  issues(): readonly ValidationIssue[];
  /** The local errors as they are now. */
  localErrorKeys(): string[];
  openReferences(key: string): void;
  /** In a document review, shows the patient step (true) or the paper (false). */
  showPatientStep(shown: boolean): void;
  /** Puts a field of the form on screen. */
  showField(key: string): void;
  /** Brings an element into view and focuses it, unless the focus has moved since `since` held it. */
  focus(id: string, since?: Element | null): Promise<void>;
}

/** Takes the physician to where a key is on screen: a form field, an input outside the form, a dialog. */
export class ReviewFocus {
  readonly #to: FocusTargets;

  constructor(targets: FocusTargets) {
    this.#to = targets;
  }

  /** The element that holds the focus now: where a move asked for later may start from. */
  origin(): Element | null {
    return currentFocus();
  }

  /** Whether a document review shows the key: on the paper, or on the patient step's inputs. */
  documentShows(key: string): boolean {
    return isDocumentKey(key, this.#to.resolvesPatientInline());
  }

  /** Whether the screen has an element for the key. */
  focusable(key: string): boolean {
    if (isReferenceKey(key)) return true;
    if (this.#to.isDocumentReview) return this.documentShows(key);
    return isInlineKey(key) || this.#to.groupFieldKeys.has(key);
  }

  // Each move may be given the element that held the focus when the physician
  // asked for what ends in it (a click that first waited for a check); by
  // default the focus as the move is asked for.

  async focusKey(key: string, since?: Element | null): Promise<void> {
    if (!this.focusable(key)) return;
    if (isReferenceKey(key)) {
      this.#to.openReferences(key);
    } else if (isInlineKey(key)) {
      // In a document review the patient step and the paper take each other's place.
      if (this.#to.isDocumentReview) this.#to.showPatientStep(key.startsWith('patient_'));
      await this.#to.focus(elementIdForKey(key), since);
    } else {
      this.#to.showField(key);
      await this.#to.focus(key, since);
    }
  }

  /** Focuses an element by its id. */
  async focusElement(id: string, since?: Element | null): Promise<void> {
    await this.#to.focus(id, since);
  }

  async focusFirstIssue(since?: Element | null): Promise<void> {
    const key = firstIssueKey(this.#to.issues(), (candidate) => this.focusable(candidate));
    if (key !== null) await this.focusKey(key, since);
  }

  /** Focuses the first input the screen could not accept; false when there is none. */
  async focusFirstLocalError(since?: Element | null): Promise<boolean> {
    const key = this.#to.localErrorKeys()[0];
    if (key === undefined) return false;
    await this.focusKey(key, since);
    return true;
  }
}
