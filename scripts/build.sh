#!/usr/bin/env bash
# Configures and builds the host (and the front end it embeds) into build/.
# QUILLORA_BUILD_TYPE and QUILLORA_API_BASE_URL may be set from outside;
# QUILLORA_SANITIZER_PASS_TESTS=OFF leaves out the test programs the sanitizer pass runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QUILLORA_BUILD_DIR:-build}
source scripts/ccache-env.sh
source scripts/node-env.sh
if [ -f ui/package.json ]; then
  (cd ui && npm run --silent build)
fi
cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE="${QUILLORA_BUILD_TYPE:-Debug}" \
  -DQUILLORA_API_BASE_URL="${QUILLORA_API_BASE_URL:-http://127.0.0.1:8787}" \
  -DQUILLORA_SANITIZER_PASS_TESTS="${QUILLORA_SANITIZER_PASS_TESTS:-ON}" \
  ${QUILLORA_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir"
