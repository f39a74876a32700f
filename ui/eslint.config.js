// The front end's lint: JavaScript's and TypeScript's recommended rules, Svelte's own, and
// Prettier's layout left to Prettier (`npm run format:check`).
import js from '@eslint/js';
import svelte from 'eslint-plugin-svelte';
import globals from 'globals';
import ts from 'typescript-eslint';
import svelteConfig from './svelte.config.js';

export default ts.config(
  { ignores: ['dist/', 'node_modules/', 'test-results/'] },
  js.configs.recommended,
  ...ts.configs.recommended,
  ...svelte.configs.recommended,
  {
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      // Unused names are already errors of the type check (noUnusedLocals, noUnusedParameters),
      // which also knows the `_` convention of Svelte's snippets.
      '@typescript-eslint/no-unused-vars': 'off',
      // Plain Map and Set hold bookkeeping that must not be reactive (pending answers, caches);
      // reactive collections are chosen where the page shows them.
      'svelte/prefer-svelte-reactivity': 'off',
      // `{' '}` keeps a space that the markup's line breaks would drop, as Prettier writes it.
      'svelte/no-useless-mustaches': 'off',
    },
  },
  {
    // Tests change raw JSON replies at will to make them malformed.
    files: ['**/*.test.ts', 'src/test/**', 'e2e/**'],
    rules: { '@typescript-eslint/no-explicit-any': 'off' },
  },
  {
    files: ['**/*.svelte', '**/*.svelte.ts'],
    languageOptions: {
      parserOptions: {
        extraFileExtensions: ['.svelte'],
        parser: ts.parser,
        svelteConfig,
      },
    },
  },
);
