export { default as ScreenActions, SCREEN_ACTIONS_ID } from './ScreenActions.svelte';
export { default as ScreenSection } from './ScreenSection.svelte';
export { default as StatusPanel } from './StatusPanel.svelte';
export { focusScreenTitle, refocusScreenTitle, SCREEN_TITLE_ID } from './screenTitle';
export { default as LiveMessage } from './LiveMessage.svelte';
export { default as WorkStatus } from './WorkStatus.svelte';
export { nameWindowAfter, setWindowTitle } from './windowTitle';
