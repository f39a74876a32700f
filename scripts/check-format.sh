#!/usr/bin/env bash
# Checks the layout of both halves: the host's C++ against .clang-format, the front end's
# sources against Prettier, and the front end's lint. `scripts/format.sh` rewrites the layout.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
# The files written from the command declarations are what the script writes now.
node host/src/app/tools/declare_commands.mjs --check
git ls-files -z '*.cpp' '*.hpp' '*.h' | xargs -0 clang-format --dry-run --Werror
(cd ui && npm run --silent lint && npm run --silent format:check)
