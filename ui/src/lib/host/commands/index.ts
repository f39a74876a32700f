export * from './clinics';
export * from './files';
export * from './patients';
export * from './profile';
export * from './reports';
export * from './schema';
export * from './session';
export * from './training';
