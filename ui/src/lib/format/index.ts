export * from './brazilianStates';
export * from './cpf';
export { formatIsoDateBr, isRealIsoDate } from './isoDate';
export * from './searchText';
export * from './number';
