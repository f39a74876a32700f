/** What the review tells the physician beside the form: a notice, one kept until dismissed, and the credits'. */
export class FlowNotices {
  #notice = $state<string | null>(null);
  #keptNotice = $state<string | null>(null);
  #creditsNotice = $state<string | null>(null);

  get notice(): string | null {
    return this.#notice;
  }

  /** A notice that must survive later attempts until the physician dismisses it. */
  get keptNotice(): string | null {
    return this.#keptNotice;
  }

  get creditsNotice(): string | null {
    return this.#creditsNotice;
  }

  show(notice: string | null): void {
    this.#notice = notice;
  }

  /** A new attempt: only the kept notice stays. */
  restart(): void {
    this.#notice = this.#keptNotice;
  }

  clearCredits(): void {
    this.#creditsNotice = null;
  }

  /** The notices an emission's failure leaves. */
  settle(outcome: { notice: string | null; keptNotice: string | null; creditsNotice: string | null }): void {
    this.#notice = outcome.notice;
    this.#keptNotice = outcome.keptNotice;
    this.#creditsNotice = outcome.creditsNotice;
  }

  dismiss(): void {
    this.#notice = null;
    this.#keptNotice = null;
  }
}
