import { fileURLToPath } from 'node:url';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import tailwindcss from '@tailwindcss/vite';
import { build } from 'vite';

const UI = fileURLToPath(new URL('../..', import.meta.url));
export const FORM_PAGE_DIST = fileURLToPath(new URL('../../test-results/form-page', import.meta.url));
export const REVIEW_PAGE_DIST = fileURLToPath(new URL('../../test-results/review-page', import.meta.url));

/**
 * Builds the clinical-form page (e2e/form-page) the way the application is
 * built, into test-results: test code never reaches dist.
 */
export function buildFormPage(): Promise<void> {
  return buildPage('form-page', FORM_PAGE_DIST);
}

/** The review screen's page (e2e/review-page), built the same way. */
export function buildReviewPage(): Promise<void> {
  return buildPage('review-page', REVIEW_PAGE_DIST);
}

async function buildPage(page: string, outDir: string): Promise<void> {
  // Vitest runs with NODE_ENV "test", which would give Svelte's development build.
  const environment = process.env.NODE_ENV;
  process.env.NODE_ENV = 'production';
  try {
    await buildProduction(page, outDir);
  } finally {
    process.env.NODE_ENV = environment;
  }
}

async function buildProduction(page: string, outDir: string): Promise<void> {
  await build({
    configFile: false,
    mode: 'production',
    root: fileURLToPath(new URL(`../${page}`, import.meta.url)),
    base: './',
    logLevel: 'warn',
    plugins: [
      tailwindcss(),
      svelte({ configFile: `${UI}/svelte.config.js`, compilerOptions: { dev: false } }),
    ],
    resolve: { alias: { $lib: `${UI}/src/lib` } },
    build: {
      outDir,
      emptyOutDir: true,
      target: ['safari18', 'chrome120'],
      modulePreload: { polyfill: false },
      assetsInlineLimit: 0,
    },
  });
}
