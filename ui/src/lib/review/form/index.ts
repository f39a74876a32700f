export * from './announcement';
export * from './fieldSet';
export * from './layout';
export * from './messages';
export * from './numbers';
export { default as ClinicalForm } from './ClinicalForm.svelte';
export { default as ClinicalField } from './ClinicalField.svelte';
export { default as GestationalAgeInput } from './GestationalAgeInput.svelte';
