import { fileURLToPath } from 'node:url';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vite';
import { bundledPackages } from './bundled-packages';

// The host serves these files from a private origin under a policy that admits
// no inline script and no eval, so nothing may be inlined or polyfilled inline.
export default defineConfig({
  base: './',
  plugins: [bundledPackages(), tailwindcss(), svelte()],
  resolve: {
    alias: { $lib: fileURLToPath(new URL('./src/lib', import.meta.url)) },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: ['safari18', 'chrome120'],
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
  },
  worker: { format: 'es' },
  // The window's development build loads http://127.0.0.1:1420/: serve exactly there, and stop
  // rather than move to another port the window would not find.
  server: { host: '127.0.0.1', port: 1420, strictPort: true },
});
