export * from './brazilianStates';
export * from './cpf';
export { formatDateTimeBr } from './dateTime';
export { daysInMonth, formatIsoDateBr, isRealIsoDate, readIsoDate, type CalendarDay } from './isoDate';
export * from './searchText';
export * from './number';
