#!/usr/bin/env bash
# Rewrites the layout of both halves: C++ with clang-format, the front end with Prettier.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
git ls-files -z '*.cpp' '*.hpp' '*.h' | xargs -0 clang-format -i
(cd ui && npm run --silent format)
