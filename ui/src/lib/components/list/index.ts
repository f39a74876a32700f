export { default as VirtualRows } from './VirtualRows.svelte';
export { default as RowMenu } from './RowMenu.svelte';
export { default as RowMenuButton } from './RowMenuButton.svelte';
export { RowMenuState } from './rowMenu.svelte';
export type { RowPlace } from './rowLayout';
