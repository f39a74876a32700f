export type ReviewDialog =
  | { kind: 'information' }
  | { kind: 'pathology' }
  | { kind: 'references'; settingKey: string | null }
  | { kind: 'incompatible' };

/** The review's one open dialog, and the pathology dialog's search. */
export class ReviewDialogs {
  #dialog = $state.raw<ReviewDialog | null>(null);
  #pathologySearch = $state('');

  get dialog(): ReviewDialog | null {
    return this.#dialog;
  }

  get pathologySearch(): string {
    return this.#pathologySearch;
  }

  /** Whether the dialog of this kind is open. */
  isOpen(kind: ReviewDialog['kind']): boolean {
    return this.#dialog?.kind === kind;
  }

  open(dialog: ReviewDialog): void {
    this.#dialog = dialog;
  }

  /** The references, at a setting when given (a key of the validation, `references.` or not). */
  openReferences(key: string | null = null): void {
    this.#dialog = { kind: 'references', settingKey: key?.startsWith('references.') ? key.slice(11) : key };
  }

  searchPathology(text: string): void {
    this.#pathologySearch = text;
  }

  close(): void {
    this.#dialog = null;
    this.#pathologySearch = '';
  }
}
