import type { IssuedReport } from '$lib/host/records/reports';
import type { Lifetime } from '$lib/lifetime';
import { buildGenerateInput } from '../../model/generateInput';
import type { ReviewSession } from '../../session/session';
import { emissionFailureOutcome, STALE_VALIDATION_MESSAGE } from '../../model/emissionOutcome';
import type { EmissionStanding, ReviewScreenProps } from './screenProps';
import type { FlowNotices } from './notices.svelte';

/** What the emission needs of the rest of the review. */
export interface EmissionParts {
  readonly host: ReviewScreenProps;
  readonly session: ReviewSession;
  readonly life: Lifetime;
  readonly notices: FlowNotices;
  /** The review has started (a snapshot is on screen). */
  started(): boolean;
  dictating(): boolean;
  focusFirstIssue(): Promise<void>;
}

/** "Gerar PDF": the one emission at a time, every refusal answered, and the issued report. */
export class Emission {
  readonly #parts: EmissionParts;
  #generating = $state(false);
  #issued = $state.raw<IssuedReport | null>(null);
  #askingAgain = $state(false);
  #answerAgain: ((issue: boolean) => void) | null = null;

  constructor(parts: EmissionParts) {
    this.#parts = parts;
  }

  get generating(): boolean {
    return this.#generating;
  }

  /** The report issued; the viewer then replaces the review. */
  get issued(): IssuedReport | null {
    return this.#issued;
  }

  /** The physician is asked whether to issue anew a report that was issued already. */
  get askingToIssueAgain(): boolean {
    return this.#askingAgain;
  }

  answerIssueAgain(issue: boolean): void {
    const answer = this.#answerAgain;
    this.#answerAgain = null;
    this.#askingAgain = false;
    answer?.(issue);
  }

  /** A reopened review's report, issued before its page ended. */
  reopenIssued(issued: IssuedReport): void {
    this.#issued = issued;
  }

  get standing(): EmissionStanding {
    if (this.#issued !== null) return 'issued';
    if (this.#generating) return 'running';
    const outcome = this.#parts.session.current().lifecycle.emissionOutcome;
    if (outcome === 'unknown') return 'unknown';
    return outcome === 'issued' ? 'issuedEarlier' : 'none';
  }

  #report(): void {
    this.#parts.host.onemission?.(this.standing);
  }

  #may(): boolean {
    return this.#parts.started() && !this.#generating && !this.#parts.dictating();
  }

  /** Asked once the service proved this review's report issued: a new emission is a new charge. */
  #confirmIssueAgain(): Promise<boolean> {
    this.answerIssueAgain(false);
    return new Promise((resolve) => {
      const ended = this.#parts.life.onEnd(() => this.answerIssueAgain(false));
      this.#answerAgain = (issue) => {
        ended();
        resolve(issue);
      };
      this.#askingAgain = true;
    });
  }

  /** One emission at a time, never while dictating; a retry reuses the emission id. */
  async emit(): Promise<void> {
    const { host, session, life, notices } = this.#parts;
    if (!this.#may()) return;
    if (session.current().lifecycle.emissionOutcome === 'issued') {
      if (!(await this.#confirmIssueAgain()) || !this.#may() || !life.alive) return;
      session.emissionRenewed();
      notices.dismiss();
      this.#report();
    }
    notices.restart();
    notices.clearCredits();
    const emissionID = session.requestEmission(host.nextEmissionID());
    if (emissionID === null) {
      notices.show(STALE_VALIDATION_MESSAGE);
      return;
    }
    const input = buildGenerateInput({ seed: host.seed, state: session.current(), emissionID });
    this.#generating = true;
    this.#report();
    let focusFirstIssue = false;
    // The id pinned in the host's memory before the report can be charged under it.
    const kept = host.keepNow?.();
    if (kept !== undefined) await kept.catch(() => undefined);
    try {
      // Answered after the review closed, the report is issued but not this review's to show.
      const issued = await life.answer(host.services.generate(input), (late) =>
        host.services.discardIssued(late.handle),
      );
      this.#issued = issued;
      host.onbalance(issued.balanceCents);
    } catch (failure) {
      const pinned = session.current().lifecycle.emissionOutcome === 'unknown';
      const outcome = emissionFailureOutcome(failure, notices.keptNotice, pinned);
      session.settleEmission(outcome.session);
      notices.settle(outcome);
      host.onbalance(null);
      focusFirstIssue = outcome.focusFirstIssue;
    } finally {
      this.#generating = false;
    }
    this.#report();
    // Only now are the inputs enabled again: a disabled control does not take the focus.
    if (focusFirstIssue) await this.#parts.focusFirstIssue();
  }
}
