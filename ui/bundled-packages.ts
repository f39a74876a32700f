import { readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Plugin } from 'vite';

// The npm packages whose code or files the bundle holds, written beside dist/ as
// bundled-packages.json: the Debian package's copyright file must name each of them. Besides
// the modules and the files they bring (the PDF.js worker, the Inter font), Tailwind CSS writes
// its base styles into the style sheet that imports it, and Vite its preload helper.
export function bundledPackages(): Plugin {
  const names = new Set<string>();
  let root = '';
  // Only the app's own build (into dist/) writes the list: a page test that builds another page
  // with this configuration, into a folder of its own, must not leave its smaller list behind.
  let ownBuild = false;
  const add = (id: string) => {
    const inModules = /.*\/node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(id);
    if (inModules?.[1]) names.add(inModules[1]);
    else if (id.startsWith('\0vite/')) names.add('vite');
  };
  return {
    name: 'quillora-bundled-packages',
    apply: 'build',
    enforce: 'pre',
    configResolved(config) {
      root = config.root;
      ownBuild = resolve(root, config.build.outDir) === resolve(root, 'dist');
    },
    transform(code, id) {
      if (/\.css(\?|$)/.test(id) && /@import\s+['"]tailwindcss['"]/.test(code)) names.add('tailwindcss');
    },
    generateBundle(_, bundle) {
      for (const file of Object.values(bundle)) {
        if (file.type === 'chunk') file.moduleIds.forEach(add);
        else file.originalFileNames.forEach((name) => add(resolve(root, name)));
      }
    },
    closeBundle() {
      if (!ownBuild) return;
      const packages = [...names].sort().map((name) => {
        const manifest = JSON.parse(
          readFileSync(resolve(root, 'node_modules', name, 'package.json'), 'utf8'),
        );
        return {
          name,
          version: manifest.version as string,
          license: (manifest.license ?? null) as string | null,
        };
      });
      writeFileSync(resolve(root, 'bundled-packages.json'), `${JSON.stringify(packages, null, 2)}\n`);
    },
  };
}
