#!/usr/bin/env bash
# Checks that copyright.in names exactly the npm packages the front end's bundle holds (the
# list the build writes, ui/bundled-packages.json): a package that enters the bundle, or leaves
# it, fails here until the copyright file says so.
set -euo pipefail
cd "$(dirname "$0")/../.."
list=ui/bundled-packages.json
[ -f "$list" ] || { echo "check-copyright: $list is missing; build the front end first" >&2; exit 1; }
bundled=$(node -e 'for (const p of JSON.parse(require("fs").readFileSync(process.argv[1]))) console.log(p.name)' "$list" | sort)
named=$(grep -o 'ui/node_modules/[^ ]*/\*' packaging/linux/copyright.in | sed -e 's|^ui/node_modules/||' -e 's|/\*$||' | sort -u)
if [ "$bundled" != "$named" ]; then
  echo "check-copyright: packaging/linux/copyright.in must name exactly the bundle's npm packages:" >&2
  diff <(echo "$named") <(echo "$bundled") | sed -n 's/^</  named, not in the bundle:/p; s/^>/  in the bundle, not named:/p' >&2
  exit 1
fi
