import { commandErrorMessage } from '$lib/host/errors';
import type { TrainingSample, TrainingState } from '$lib/host/records/training';
import type { Lifetime } from '$lib/lifetime';
import type { PDFPageProxy } from '$lib/pdf/pdfjs';
import { MAX_SAMPLE_PAGES, type TrainingServices } from './services';

/**
 * What there is to show of the original: nothing yet (nor ever, for a type that cannot be
 * shown), an image or the first pages of a PDF.
 */
export type SampleOriginal =
  { kind: 'none' } | { kind: 'image'; src: string } | { kind: 'pdf'; pages: readonly PDFPageProxy[] };

/** What an open sample needs from the kind it belongs to. */
export interface OpenSampleDeps {
  services: TrainingServices;
  /** The kind's newest state, so that the sample's status follows the polling. */
  state: () => TrainingState | null;
  /** Its analysis was asked for again: the kind goes back to its samples and reloads. */
  retried: () => void;
}

/**
 * One opening of a sample: its original (an image or the first pages of a PDF) and its
 * "Analisar novamente". Everything it asks is answered within its lifetime, which ends when
 * it is closed, another one is opened or the kind goes; an open PDF is let go then.
 */
export class OpenSample {
  readonly #opened: TrainingSample;
  readonly #life: Lifetime;
  readonly #deps: OpenSampleDeps;
  #original = $state.raw<SampleOriginal>({ kind: 'none' });
  #error = $state<string | null>(null);

  constructor(sample: TrainingSample, life: Lifetime, deps: OpenSampleDeps) {
    this.#opened = sample;
    this.#life = life;
    this.#deps = deps;
  }

  /** The sample as the kind's newest state has it, or as it was when opened. */
  get sample(): TrainingSample {
    return this.#deps.state()?.samples.find((sample) => sample.id === this.#opened.id) ?? this.#opened;
  }

  get original(): SampleOriginal {
    return this.#original;
  }

  get error(): string | null {
    return this.#error;
  }

  /** Fetches the original; called once, right after the opening. */
  async load(): Promise<void> {
    const life = this.#life;
    const { services } = this.#deps;
    try {
      const file = await life.answer(services.file(this.#opened.id));
      if (file.mime_type === 'application/pdf') {
        // Overtaken by another opening, or the screen went away: the document is let go at once.
        const opened = await life.answer(services.openPdf(file.base64, MAX_SAMPLE_PAGES), (late) =>
          late.close(),
        );
        life.onEnd(() => opened.close());
        // A document without pages shows nothing, as one of a type that cannot be shown.
        if (opened.pages.length > 0) this.#original = { kind: 'pdf', pages: opened.pages };
      } else if (file.mime_type.startsWith('image/')) {
        this.#original = { kind: 'image', src: `data:${file.mime_type};base64,${file.base64}` };
      }
    } catch (failure) {
      this.#error = commandErrorMessage(failure);
    }
  }

  async retry(): Promise<void> {
    // The answer belongs to this opening: another sample opened meanwhile stays.
    const life = this.#life;
    if (!life.alive) return;
    try {
      await life.answer(this.#deps.services.retry(this.#opened.id));
      this.#deps.retried();
    } catch (failure) {
      this.#error = commandErrorMessage(failure);
    }
  }
}
