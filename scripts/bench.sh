#!/usr/bin/env bash
# Builds the benchmarks in Release (into build-release/) and runs each beside the test
# services. BENCH_BRIEF=1 runs every benchmark once, briefly: the test command's check that
# they still build and run. BENCH_BUILD_DIR names a build already configured (the test command
# passes its Debug build/, which builds the benchmarks anyway); it is used as it is, not
# reconfigured. `--compile-only TARGET…` only builds those targets in build-release/, configured
# as for the benchmarks, so that their objects serve a later `make bench`.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh
source scripts/node-env.sh
build_dir=${BENCH_BUILD_DIR:-build-release}
if [ -z "${BENCH_BUILD_DIR:-}" ]; then
  if { [ -z "${BENCH_BRIEF:-}" ] && [ "${1:-}" != --compile-only ]; } || [ ! -f ui/dist/index.html ]; then
    (cd ui && npm run --silent build)
  fi
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUILLORA_API_BASE_URL="${QUILLORA_API_BASE_URL:-http://127.0.0.1:8787}" >/dev/null
fi
if [ "${1:-}" = --compile-only ]; then
  shift
  cmake --build "$build_dir" --target "$@"
  exit
fi
cmake --build "$build_dir" --target benchmarks e2e_soak_figures e2e_dictation_figures e2e_list_figures
flags=()
[ -n "${BENCH_BRIEF:-}" ] && flags=(--benchmark_min_time=0)
# The window's figures both ways: composited, and not (the program's choice on a software
# renderer); the engine's own variables set the mode of the program and of the bare web view alike.
source scripts/drawing-modes.sh
bash scripts/with-test-services.sh bash -c '
  for bench in "$0"/host/bench/*_bench; do
    [ "$(basename "$bench")" = startup_bench ] && continue
    echo "== $(basename "$bench")"; "$bench" "${@}"
  done
' "$build_dir" "${flags[@]}"
for mode in "${drawing_modes[@]}"; do
  echo "== startup_bench, $mode (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  env $(drawing_mode_env "$mode") bash scripts/with-test-services.sh "$build_dir/host/bench/startup_bench" "${flags[@]}"
done
# The soak: many reports in a row in the real window, the memory of every process after each
# ($build_dir/soak-figures-<mode>.json). Brief, it issues two.
for mode in "${drawing_modes[@]}"; do
  echo "== soak, $mode: the program's memory over many reports in one window (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  env $(drawing_mode_env "$mode") QUILLORA_SOAK_REPORTS="${QUILLORA_SOAK_REPORTS:-${BENCH_BRIEF:+2}}" \
    QUILLORA_SOAK_RESULTS="$PWD/$build_dir/soak-figures-${mode// /-}.json" \
    bash scripts/with-test-services.sh "$build_dir/host/tests/e2e/e2e_soak_figures" --gtest_brief=1
done
# Dictation's live text in a 400-line paper, from its arrival in the page to the next painted
# frame, spoken into the test microphone. Brief, it times two updates.
for mode in "${drawing_modes[@]}"; do
  echo "== dictation's live text, $mode (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  env $(drawing_mode_env "$mode") QUILLORA_DICTATION_UPDATES="${QUILLORA_DICTATION_UPDATES:-${BENCH_BRIEF:+2}}" \
    bash scripts/with-test-services.sh "$build_dir/host/tests/e2e/e2e_dictation_figures" --gtest_brief=1
done
# The lists against a demo service seeded with years of records, as the program draws them on a
# software renderer (QUILLORA_LIST_SIZES; brief, the history of 100 only).
echo "== the lists at 100 to 50,000 records (load: $(cut -d' ' -f1-3 /proc/loadavg))"
list_filter=()
[ -n "${BENCH_BRIEF:-}" ] && list_filter=(--gtest_filter='*History/*')
QUILLORA_LIST_SIZES="${QUILLORA_LIST_SIZES:-${BENCH_BRIEF:+100}}" \
  bash scripts/with-test-services.sh "$build_dir/host/tests/e2e/e2e_list_figures" --gtest_brief=1 "${list_filter[@]}"
# The page benchmarks: a keystroke to the next painted frame in the review screen, in chromium
# and WebKitGTK (both ways), in WebKitGTK also to the screen (through this build's watcher of
# the Xvfb screen), and the memory of 3,000 keystrokes (ui/test-results/keystroke-benchmark.json).
echo "== page benchmarks"
screen_watcher=$(realpath -m "$build_dir/host/bench/quillora-screen-damage")
(cd ui && BENCH_BRIEF="${BENCH_BRIEF:-}" QUILLORA_SCREEN_DAMAGE="$screen_watcher" npm run --silent bench:pages)
