#!/usr/bin/env bash
# The whole test run: set-up, build, the front end's checks and tests, then every host test
# beside its real components. Ends with CTest's summary.
# Each step prints its wall time and the processor time it used (user + sys, children
# included): on a shared machine the second says more than the first.
set -euo pipefail
cd "$(dirname "$0")/.."
step() {
  local name=$1
  shift
  local TIMEFORMAT="$name: %0R s (cpu %0U s user + %0S s sys)"
  time "$@"
}
step setup bash scripts/setup.sh
source scripts/node-env.sh
# The plain build: Debug with GCC, the program, the service double, the benchmarks and the tests
# that the sanitizer pass does not run (the real window's, the service double's); the others are
# built and run once, under the sanitizers, below.
QUILLORA_SANITIZER_PASS_TESTS=OFF step build bash scripts/build.sh
# GCC reports some faults (-Warray-bounds, -Wstringop-overflow) only once it inlines at -O3: the
# program's sources compiled in Release into build-release/, which `make bench` then reuses. It
# runs in the background at low priority, on the processor time the tests below leave idle.
# The Debian package of that program is then judged as Debian judges packages (lintian, the
# desktop entry, the AppStream record; packaging/linux/lint-build.sh).
release_log=build/release-warnings.log
(
  TIMEFORMAT="release warnings: %0R s (cpu %0U s user + %0S s sys)"
  time nice -n 10 bash scripts/bench.sh --compile-only quillora-desktop
  TIMEFORMAT="package checks: %0R s (cpu %0U s user + %0S s sys)"
  time nice -n 10 bash packaging/linux/lint-build.sh build-release
) >"$release_log" 2>&1 &
release_job=$!
# The layout of both halves and the front end's lint.
step "layout and lint" bash scripts/check-format.sh
if [ -f ui/package.json ]; then
  step "ui checks" bash -c 'cd ui && npm run --silent check'
  step vitest bash -c 'cd ui && npm test --silent'
  step "page tests" bash -c 'cd ui && npm run --silent test:e2e'
fi
# A short fuzzing round of every reader of outside input (clang, sanitizers); longer runs by
# hand with FUZZ_SECONDS.
FUZZ_SECONDS=${FUZZ_SECONDS:-15} step fuzz bash scripts/fuzz.sh
# Host tests under ASan + UBSan (GCC) in build-sanitize/; the README says which and why.
step sanitizers bash scripts/sanitize.sh
# The HTTP client's thread stress tests under ThreadSanitizer, in build-tsan/ (that one program).
step "thread sanitizer" bash scripts/tsan.sh
# Every benchmark once, from the plain build, so that `make bench` keeps building and running;
# `make bench` itself measures in Release.
BENCH_BRIEF=1 BENCH_BUILD_DIR=build step benchmarks bash scripts/bench.sh
if ! wait "$release_job"; then
  cat "$release_log"
  exit 1
fi
grep -E '^(release warnings|package checks): ' "$release_log"
jobs=$(nproc)
step ctest bash scripts/with-test-services.sh ctest --test-dir build --output-on-failure -j "$jobs" -E '_NOT_BUILT$'
