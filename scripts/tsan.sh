#!/usr/bin/env bash
# The HTTP client's thread stress tests (http_stress_tests) under ThreadSanitizer (GCC), built in
# build-tsan/: only that program and what it links (the client's source, the service double),
# not the whole host, whose other threads the ASan pass already covers. Any report fails the
# run (the sanitizer's exit code fails the test). libcurl and OpenSSL come from Debian
# uninstrumented: what is seen is the client's own pool and the locks of its shared caches
# (OpenSSL's reference counts it cannot see: host/tests/sanitizers/tsan_suppressions.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-tsan
source scripts/ccache-env.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLORA_TSAN=ON \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DQUILLORA_BUILD_BENCH=OFF -DQUILLORA_API_BASE_URL=http://127.0.0.1:8787 >/dev/null
start=$(date +%s)
cmake --build "$build_dir" --target http_stress_tests
echo "tsan build: $(( $(date +%s) - start )) s"
export TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$PWD/host/tests/sanitizers/tsan_suppressions.txt
ctest --test-dir "$build_dir" --output-on-failure -R '^(PlainAndTls/)?ConcurrentCalls\.'
