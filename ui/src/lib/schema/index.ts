export * from './catalogue';
export * from './context';
export * from './defaults';
export * from './document';
export * from './fieldRules';
export * from './reports';
export * from './values';
export * from './visibility';
export { normalizeSearchText } from '$lib/format/searchText';
