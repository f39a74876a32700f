import { commandErrorMessage } from '$lib/host/errors';
import type { StagedFileView } from '$lib/host/records/files';
import type { TrainingSample, TrainingState } from '$lib/host/records/training';
import { Latest, type Lifetime } from '$lib/lifetime';
import { RecordClock } from '$lib/records';
import { OpenSample } from './openSample.svelte';
import type { TrainingServices } from './services';
import { hasPendingSamples, TRAINING_POLL_MS } from './training';

/**
 * One chosen report kind: its training state, kept fresh while some sample is being analysed,
 * the upload of new samples and the one open sample. It lives as long as its lifetime, which
 * ends when another kind is chosen, the kind is left or the screen goes away.
 */
export class KindDetail {
  readonly reportKind: string;
  readonly #life: Lifetime;
  readonly #services: TrainingServices;
  // The loads of the kind's state: the newest one wins, and no poll is sent while one waits.
  readonly #states: Latest;
  // Orders the loads' answers against the uploads', which carry the state too: a load sent
  // before an upload ended is overtaken by it, and sent again once no upload is out.
  readonly #clock = new RecordClock<'state'>();
  // A load answered while an upload was out, to be sent again once it has ended.
  #overtaken = false;
  // The open sample: its file, its pages and its "Analisar novamente".
  readonly #samples: Latest;
  #training = $state.raw<TrainingState | null>(null);
  #error = $state<string | null>(null);
  #uploading = $state(false);
  #sample = $state.raw<OpenSample | null>(null);

  constructor(reportKind: string, life: Lifetime, services: TrainingServices) {
    this.reportKind = reportKind;
    this.#life = life;
    this.#services = services;
    this.#states = new Latest(life);
    this.#samples = new Latest(life);
  }

  get training(): TrainingState | null {
    return this.#training;
  }

  get error(): string | null {
    return this.#error;
  }

  get uploading(): boolean {
    return this.#uploading;
  }

  /** Some sample still waits for, or is in, the analysis. */
  get pending(): boolean {
    return this.#training !== null && hasPendingSamples(this.#training);
  }

  get sample(): OpenSample | null {
    return this.#sample;
  }

  /**
   * Loads once, then every 2 s while some sample is still being analysed, until the kind's
   * lifetime ends; a poll waits for the previous one's answer, and for a running upload.
   */
  watch(): void {
    void this.load();
    const timer = setInterval(() => {
      if (this.#uploading || this.#states.waiting) return;
      if (this.pending) void this.load();
    }, TRAINING_POLL_MS);
    this.#life.onEnd(() => clearInterval(timer));
  }

  async load(): Promise<void> {
    const request = this.#states.begin();
    const read = this.#clock.read();
    try {
      const training = await request.answer(this.#services.get(this.reportKind));
      if (this.#clock.takeRead('state', read)) {
        this.#training = training;
        this.#error = null;
      } else if (this.#clock.writing('state')) this.#overtaken = true;
      else void this.load();
    } catch (failure) {
      this.#error = commandErrorMessage(failure);
    }
  }

  async addFiles(): Promise<void> {
    if (this.#uploading) return;
    this.#uploading = true;
    this.#error = null;
    const owner = this.#life;
    let picked: StagedFileView[];
    try {
      // Files picked once the screen or the kind has gone are not uploaded, only let go.
      picked = await owner.answer(this.#services.pickFiles(), (late) => this.#discardAll(late));
    } catch (failure) {
      this.#error = commandErrorMessage(failure);
      this.#uploading = false;
      return;
    }
    if (picked.length > 0) {
      // Not one of the loads: a load asked for meanwhile (a retried sample's) leaves it running.
      const write = this.#clock.write(['state']);
      const upload = this.#services.upload(
        picked.map((file) => file.id),
        this.reportKind,
      );
      // Files picked for training never stay staged, whatever happened to the upload or the screen.
      const discarded = upload.then(
        () => this.#discardAll(picked),
        () => this.#discardAll(picked),
      );
      try {
        const training = await owner.answer(upload);
        if (this.#clock.takeWrite('state', write.ticket)) this.#training = training;
      } catch (failure) {
        this.#error = commandErrorMessage(failure);
      }
      write.done();
      if (this.#overtaken && !this.#clock.writing('state')) {
        this.#overtaken = false;
        void this.load();
      }
      await owner.answer(discarded);
    }
    this.#uploading = false;
  }

  #discardAll(files: readonly StagedFileView[]): Promise<unknown> {
    return Promise.all(files.map((file) => this.#services.discard(file.id).catch(() => undefined)));
  }

  openSample(sample: TrainingSample): void {
    const opened = new OpenSample(sample, this.#samples.begin(), {
      services: this.#services,
      state: () => this.#training,
      retried: () => {
        this.closeSample();
        void this.load();
      },
    });
    this.#sample = opened;
    void opened.load();
  }

  closeSample(): void {
    this.#samples.end();
    this.#sample = null;
  }
}
