export { default as ConclusionEditor } from './ConclusionEditor.svelte';
export { default as PaperEditor } from './PaperEditor.svelte';
export { DICTATION_INTERRUPTED, DICTATION_PHASE_LABELS, type DictationPhase } from './dictation';
export type { BuilderContext, SectionReveal } from './editorState.svelte';
export { DEFAULT_LAYOUT, parseLayoutPreferences, type LayoutPreferences } from './layout';
export { appendTranscript, classifyEditorLine, findConclusionSection, type EditorLineKind } from './lines';
