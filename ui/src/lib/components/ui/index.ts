export { default as Alert } from './Alert.svelte';
export { default as Badge } from './Badge.svelte';
export { default as Button } from './Button.svelte';
export { default as Input } from './Input.svelte';
export { default as Label } from './Label.svelte';
export { default as NativeSelect } from './NativeSelect.svelte';
export { default as Spinner } from './Spinner.svelte';
export { buttonClass, FIELD_CLASS, LABEL_CLASS, type ButtonSize, type ButtonVariant } from './variants';
