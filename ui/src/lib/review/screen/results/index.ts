export * from './annotations';
export * from './summary';
export { default as InlineResults } from './InlineResults.svelte';
export { default as CalculationSummaryPanel } from './CalculationSummaryPanel.svelte';
