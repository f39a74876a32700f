import { builderConclusion } from '$lib/host/commands/reports';
import { commandErrorMessage } from '$lib/host/errors';
import { Latest, Lifetime } from '$lib/lifetime';
import { startDictation, stopDictation, type DictationBuilder } from '$lib/host/commands/dictation';
import {
  DICTATION_INTERRUPTED,
  dictationFailureText,
  DICTATION_PHASE_LABELS,
  markDictationText,
  type DictationPhase,
} from './dictation';
import { followCaret } from './caret';
import { appendTranscript, findConclusionSection } from './lines';

export const MISSING_DOCUMENT_BODY =
  'Resposta inválida do editor de voz (document_body ausente). O texto foi preservado.';
export const INVALID_EDIT = 'Resultado de edição inválido ou desatualizado. O texto foi preservado.';

export interface BuilderContext {
  report_kind: string;
  style_guide: string | null;
  extracted: Record<string, unknown>;
}

export interface SectionReveal {
  body: string;
  offset: number;
  id: number;
}

/** What the editor reads of its properties, at the moment it needs them. */
export interface EditorInputs {
  readonly conclusion: string | null;
  /** True for the document form. */
  readonly builder: boolean;
  readonly builderContext: BuilderContext | null;
  readonly active: boolean;
  readonly disabled: boolean;
  onchange(text: string): void;
  onactivity?(busy: boolean): void;
  onscan?(): unknown;
}

/** The host's calls the editor makes, given like every screen's services (the host's by default). */
export interface EditorServices {
  startDictation: typeof startDictation;
  stopDictation: typeof stopDictation;
  builderConclusion: typeof builderConclusion;
}

export const hostEditorServices: EditorServices = { startDictation, stopDictation, builderConclusion };

type Json = Record<string, unknown>;

const isText = (value: unknown): value is string => typeof value === 'string';
const isTextList = (value: unknown): value is string[] => Array.isArray(value) && value.every(isText);
// Texts the service did not send arrive as empty texts.
const sentText = (value: unknown): value is string => isText(value) && value !== '';
const isOffset = (value: unknown): value is number =>
  typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;

/**
 * The conclusion editor's runs: one dictation or one generation at a time.
 * Every start begins a run, every cancel and reset ends it, and anything that
 * arrives for a run that has ended is dropped.
 */
export class ConclusionEditorState {
  generating = $state(false);
  dictating = $state(false);
  stopping = $state(false);
  phase = $state<DictationPhase>('idle');
  capturedSpeech = $state('');
  provisional = $state('');
  errorText = $state<string | null>(null);
  sectionReveal = $state.raw<SectionReveal | null>(null);
  // The caret and the text it was placed in; not shown, so not reactive.
  #cursor: number | null = null;
  #cursorText = '';

  #inputs: EditorInputs;
  readonly #services: EditorServices;
  readonly #runs = new Latest(new Lifetime());
  #run: Lifetime = this.#runs.begin();
  /** Tells one reveal of the conclusion's section from the next. */
  #reveals = 0;
  // The current dictation run.
  #startText = '';
  #currentBody = '';
  #editApplied = false;
  #confirmed = '';
  /**
   * The run was given the text. A run without it (the form review's) never
   * lets the service replace the physician's text: its confirmed words are
   * inserted once, when the run ends, whatever ended it.
   */
  #textSent = false;

  constructor(inputs: EditorInputs, services: EditorServices = hostEditorServices) {
    this.#inputs = inputs;
    this.#services = services;
  }

  /**
   * The caret in the text, in UTF-16 code units, or null when unknown. It
   * follows the text as it changes without the physician (a scan, a generated
   * conclusion), so dictation never goes to where the caret used to be.
   */
  cursor(): number | null {
    if (this.#cursor === null) return null;
    return followCaret(this.#cursor, this.#cursorText, this.#inputs.conclusion ?? '');
  }

  /** The caret the physician placed, in the text as it stands. */
  setCursor(offset: number | null): void {
    this.#cursor = offset;
    this.#cursorText = this.#inputs.conclusion ?? '';
  }

  #placeCursor(offset: number, text: string): void {
    this.#cursor = offset;
    this.#cursorText = text;
  }

  /** The microphone: stops a running dictation, else starts one. */
  microphone(): Promise<void> {
    if (this.dictating) return this.#stop();
    if (this.generating || this.stopping || this.#inputs.disabled) return Promise.resolve();
    return this.#dictate();
  }

  /** The dictation dialog's "Ok". */
  finishDictation(): Promise<void> {
    return this.dictating && !this.stopping ? this.#stop() : Promise.resolve();
  }

  async #stop(): Promise<void> {
    if (this.stopping) return;
    this.stopping = true;
    this.phase = 'transcribing';
    const run = this.#run;
    try {
      await this.#services.stopDictation(false);
    } catch {
      if (!run.alive) return;
      this.errorText = DICTATION_INTERRUPTED;
      this.#reset();
    }
  }

  async #dictate(): Promise<void> {
    const inputs = this.#inputs;
    this.capturedSpeech = '';
    this.#startText = inputs.conclusion ?? '';
    this.#currentBody = this.#startText;
    this.#editApplied = false;
    this.#confirmed = '';
    const run = (this.#run = this.#runs.begin());
    this.phase = 'connecting';
    this.dictating = true;
    this.errorText = null;
    inputs.onactivity?.(true);
    const builder = this.#dictationBuilder();
    this.#textSent = builder !== null;
    try {
      await this.#services.startDictation((event) => this.#onEvent(run, event), builder);
    } catch (failure) {
      // The physician keeps the text, and reads what failed when a retry cannot mend it.
      if (run.alive) this.errorText = dictationFailureText(failure);
    }
    if (run.alive) this.#reset();
  }

  #dictationBuilder(): DictationBuilder | null {
    const context = this.#inputs.builderContext;
    if (!this.#inputs.builder || context === null) return null;
    const builder: DictationBuilder = {
      report_kind: context.report_kind,
      style_guide: context.style_guide,
      extracted: context.extracted,
      auto_intent: true,
      body: this.#startText,
    };
    const cursor = this.cursor();
    if (cursor !== null) builder.cursor_utf16 = Math.min(Math.max(cursor, 0), this.#startText.length);
    return builder;
  }

  #onEvent(run: Lifetime, message: unknown): void {
    if (!run.alive || typeof message !== 'object' || message === null) return;
    const event = message as Json;
    // Once the service's edit is taken, only the end of the run matters.
    if (this.#editApplied && event.type !== 'done' && event.type !== 'error') return;
    switch (event.type) {
      case 'ready':
        if (!this.stopping) this.phase = 'listening';
        break;
      case 'status':
        if (isText(event.phase) && event.phase in DICTATION_PHASE_LABELS)
          this.phase = event.phase as DictationPhase;
        break;
      case 'document':
        markDictationText();
        this.#onDocument(event);
        break;
      case 'transcript':
        markDictationText();
        if (sentText(event.confirmed)) this.#confirmed = event.confirmed;
        this.provisional = isText(event.provisional) ? event.provisional : '';
        this.capturedSpeech = appendTranscript(this.#confirmed, this.provisional);
        break;
      case 'edit_confirmation':
        if (this.#textSent) this.#onEditConfirmation(event);
        break;
      case 'error':
        this.errorText = sentText(event.message) ? event.message : DICTATION_INTERRUPTED;
        this.#reset();
        break;
      case 'done':
        this.#reset();
        break;
    }
  }

  #onDocument(event: Json): void {
    if (sentText(event.captured_speech)) this.capturedSpeech = event.captured_speech;
    if (!this.#textSent) {
      this.provisional = isText(event.provisional) ? event.provisional : '';
      return;
    }
    if (!isText(event.body)) {
      this.errorText = MISSING_DOCUMENT_BODY;
      this.cancel();
      return;
    }
    if (isOffset(event.cursor_utf16)) this.#placeCursor(event.cursor_utf16, event.body);
    else if (this.#cursor !== null) this.#placeCursor(this.cursor() ?? 0, this.#inputs.conclusion ?? '');
    this.#currentBody = event.body;
    this.#inputs.onchange(event.body);
    this.provisional = isText(event.provisional) ? event.provisional : '';
  }

  #onEditConfirmation(event: Json): void {
    const { original_body: original, proposed_body: proposed, removed, added } = event;
    const valid = isText(original) && isText(proposed) && isTextList(removed) && isTextList(added);
    if (!valid || original !== this.#currentBody) {
      this.errorText = INVALID_EDIT;
      this.cancel();
      return;
    }
    this.#currentBody = proposed;
    this.#placeCursor(proposed.length, proposed);
    this.#editApplied = true;
    this.#inputs.onchange(proposed);
  }

  /**
   * The form review's words go into the text as the run ends: done, error,
   * failure or cancel (a hidden window, another route, the review closed) alike,
   * as the interruption text promises.
   */
  #keepConfirmed(): void {
    if (this.#textSent || this.#confirmed === '') return;
    const words = this.#confirmed;
    this.#confirmed = '';
    this.#inputs.onchange(appendTranscript(this.#startText, words));
  }

  #reset(): void {
    this.#keepConfirmed();
    this.#runs.end();
    this.phase = 'idle';
    this.dictating = false;
    this.stopping = false;
    this.provisional = '';
    this.#inputs.onactivity?.(false);
  }

  /** Abandons the running dictation or generation; whatever it already changed stays. */
  cancel(): void {
    if (this.generating) {
      this.#runs.end();
      this.generating = false;
      this.#inputs.onactivity?.(false);
    }
    if (this.dictating) {
      this.#runs.end();
      this.#services.stopDictation(true).catch(() => undefined);
      this.#reset();
    }
  }

  /** "Gerar conclusão": the service's conclusion builder rewrites the whole text. */
  async generate(): Promise<void> {
    const inputs = this.#inputs;
    const context = inputs.builderContext;
    const text = inputs.conclusion ?? '';
    if (context === null || text.trim() === '' || this.generating || this.dictating || inputs.disabled)
      return;
    const kind = context.report_kind;
    const run = (this.#run = this.#runs.begin());
    this.generating = true;
    inputs.onactivity?.(true);
    try {
      const { body } = await this.#services.builderConclusion(kind, text, context.style_guide);
      const unchanged = (inputs.conclusion ?? '') === text && inputs.builderContext?.report_kind === kind;
      if (run.alive && inputs.active && unchanged) {
        inputs.onchange(body);
        const offset = findConclusionSection(body);
        if (offset !== null) this.sectionReveal = { body, offset, id: ++this.#reveals };
      }
    } catch (failure) {
      if (run.alive) this.errorText = commandErrorMessage(failure);
    }
    if (run.alive) {
      this.generating = false;
      inputs.onactivity?.(false);
    }
  }

  /** "Escanear nova imagem"; a failure is shown in the error dialog. */
  async scan(): Promise<void> {
    try {
      await this.#inputs.onscan?.();
    } catch (failure) {
      this.errorText = commandErrorMessage(failure);
    }
  }

  /** Undo and redo move the text away from where the caret was. */
  forgetCursor(): void {
    this.#cursor = null;
  }

  dismissError(): void {
    this.errorText = null;
  }
}
