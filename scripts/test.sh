#!/usr/bin/env bash
# The whole test run: set-up, build, the front end's checks and tests, then every host test
# beside its real components. Ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/node-env.sh
start=$(date +%s)
bash scripts/build.sh
echo "build: $(( $(date +%s) - start )) s"
if [ -f ui/package.json ]; then
  (cd ui && npm run --silent check && npm test --silent && npm run --silent test:e2e)
fi
# A short fuzzing round of every reader of outside input (clang, sanitizers); longer runs by
# hand with FUZZ_SECONDS.
start=$(date +%s)
FUZZ_SECONDS=${FUZZ_SECONDS:-15} bash scripts/fuzz.sh
echo "fuzz: $(( $(date +%s) - start )) s"
# Host tests under ASan + UBSan (GCC) in build-sanitize/; the README says which and why.
start=$(date +%s)
bash scripts/sanitize.sh
echo "sanitizers: $(( $(date +%s) - start )) s"
# The benchmarks in Release, each run once, so that `make bench` keeps building and running.
start=$(date +%s)
BENCH_BRIEF=1 bash scripts/bench.sh
echo "benchmarks: $(( $(date +%s) - start )) s"
jobs=$(nproc)
bash scripts/with-test-services.sh ctest --test-dir build --output-on-failure -j "$jobs"
