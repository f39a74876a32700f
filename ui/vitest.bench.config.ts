import { defineConfig } from 'vitest/config';

// Page benchmarks that take minutes (thousands of real keystrokes in WebKitGTK): run by
// scripts/bench.sh, never with the page tests. BENCH_BRIEF=1 runs each briefly.
export default defineConfig({
  test: {
    include: ['e2e/**/*.bench.ts'],
    environment: 'node',
    testTimeout: 900_000,
    hookTimeout: 120_000,
    maxWorkers: 1,
  },
});
