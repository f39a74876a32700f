export * from './brazilianStates';
export * from './cpf';
export { formatDateTimeBr } from './dateTime';
export { formatIsoDateBr, isRealIsoDate } from './isoDate';
export * from './searchText';
