export { enclosingLifetime, provideLifetime, screenLifetime } from './context';
export { Latest, Lifetime } from './lifetime';
