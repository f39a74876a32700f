import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/svelte';

// findBy… waits for lazily loaded views; on a busy machine their first import takes seconds,
// far past the library's 1 s default.
configure({ asyncUtilTimeout: 10_000 });
