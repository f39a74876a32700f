// Exits 0 when the running Node satisfies `engines.node` of ui/package.json, 1 when it does not.
// Runs on any Node that Debian ships, before the front end's packages are installed, so it reads
// only the two forms that field uses: "^X.Y.Z" and ">=X.Y.Z", joined by "||".
'use strict';
const path = require('path');
const range = require(path.join(__dirname, '..', 'ui', 'package.json')).engines.node;
const parse = (text) => text.split('.').map((part) => Number(part));
const atLeast = (have, want) => {
  for (let i = 0; i < 3; i++) {
    if ((have[i] || 0) !== (want[i] || 0)) return (have[i] || 0) > (want[i] || 0);
  }
  return true;
};
const have = parse(process.versions.node);
const fits = range.split('||').some((alternative) => {
  const term = alternative.trim();
  let match = /^\^(\d+(?:\.\d+){0,2})$/.exec(term);
  if (match) {
    const want = parse(match[1]);
    return have[0] === want[0] && atLeast(have, want);
  }
  match = /^>=\s*(\d+(?:\.\d+){0,2})$/.exec(term);
  if (match) return atLeast(have, parse(match[1]));
  console.error(`node-fits: cannot read the engines range term "${term}" of ui/package.json`);
  process.exit(2);
});
process.exit(fits ? 0 : 1);
