import { svelteTesting } from '@testing-library/svelte/vite';
import { defineConfig, mergeConfig } from 'vitest/config';
import viteConfig from './vite.config.ts';

export default mergeConfig(
  viteConfig,
  defineConfig({
    plugins: [svelteTesting()],
    test: {
      environment: 'jsdom',
      // With the page benchmarks' own reckoning, whose faults would quietly skew their figures.
      include: ['src/**/*.test.ts', 'e2e/support/**/*.test.ts'],
      setupFiles: ['./src/test/setup.ts'],
      // A safety net, not a speed check: on a busy machine the first render of a file can take seconds.
      testTimeout: 30_000,
    },
  }),
);
