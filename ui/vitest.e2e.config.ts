import { defineConfig } from 'vitest/config';

// Page tests: the built front end in chromium. They never run with the unit tests.
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    testTimeout: 30_000,
    hookTimeout: 60_000,
    // expect.poll waits for what the page does; 1 s, its default, is too little on two busy cores.
    expect: { poll: { timeout: 10_000 } },
    maxWorkers: 2,
  },
});
