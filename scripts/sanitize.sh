#!/usr/bin/env bash
# The host's tests under AddressSanitizer and UndefinedBehaviorSanitizer (GCC), built in
# build-sanitize/ and run beside the real components. Any report fails the run: ASan and
# LeakSanitizer end the test process with an error, UBSan aborts at the first finding (the
# build passes -fno-sanitize-recover), and a failed test fails the script.
# Left out: the tests that drive the real program in WebKit (shell_window., e2e.), whose time is
# spent in WebKit's own processes, and the service double's own tests; the plain build runs them.
# Third-party leaks are suppressed in host/tests/sanitizers/lsan_suppressions.txt (and, with
# a GTK newer than 3.24.38, lsan_suppressions_gtk_path_bar.txt).
# Needs the front end built (ui/dist), as scripts/build.sh leaves it.
# CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (the machine's cores unless given),
# SANITIZE_TEST_JOBS CTest's (the same), SANITIZE_TARGETS the test programs built and run (by
# default the target `sanitizer_pass_tests`, whose list the top CMakeLists.txt holds).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-sanitize
source scripts/ccache-env.sh
# Line tables are all the sanitizers' reports need (-g1: functions, files and lines, no locals),
# and they cost the build far less than full debug information.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLORA_SANITIZE=ON \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DQUILLORA_BUILD_BENCH=OFF -DQUILLORA_API_BASE_URL=http://127.0.0.1:8787 >/dev/null
start=$(date +%s)
cmake --build "$build_dir" --target ${SANITIZE_TARGETS:-sanitizer_pass_tests}
echo "sanitize build: $(( $(date +%s) - start )) s"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:exitcode=1:detect_stack_use_after_return=1:strict_string_checks=1
suppressions=$PWD/host/tests/sanitizers/lsan_suppressions.txt
# A GTK leak only newer releases have (the file says which); the rest keeps GTK unsuppressed.
if ! pkg-config --max-version=3.24.38 gtk+-3.0; then
  cat "$suppressions" host/tests/sanitizers/lsan_suppressions_gtk_path_bar.txt >"$build_dir/lsan_suppressions.txt"
  suppressions=$PWD/$build_dir/lsan_suppressions.txt
fi
export LSAN_OPTIONS=suppressions=$suppressions:print_suppressions=0:exitcode=23
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Left out as said above, with the placeholders of programs not built.
left_out='^(shell_window\.|e2e\.|fake_service\.)|_NOT_BUILT$'
only=(-E "$left_out")
# What was not built here is not run here either: with SANITIZE_TARGETS, only the tests of those
# programs run (an earlier whole pass leaves other programs behind, built from older sources).
if [ -n "${SANITIZE_TARGETS:-}" ]; then
  source scripts/node-env.sh
  numbers=$(ctest --test-dir "$build_dir" --show-only=json-v1 | node -e '
    const targets = new Set(process.argv[1].split(/\s+/));
    const leftOut = new RegExp(process.argv[2]);
    const { tests } = JSON.parse(require("fs").readFileSync(0, "utf8"));
    const picked = tests.flatMap((test, i) =>
      test.command && targets.has(require("path").basename(test.command[0])) && !leftOut.test(test.name)
        ? [i + 1]
        : []);
    process.stdout.write(picked.join(","));' "$SANITIZE_TARGETS" "$left_out")
  if [ -z "$numbers" ]; then
    echo "sanitize: no tests belong to $SANITIZE_TARGETS" >&2
    exit 1
  fi
  # CTest numbers what -E leaves, so the left-out tests are dropped above, not with -E.
  only=(-I "0,0,0,$numbers")
fi
bash scripts/with-test-services.sh ctest --test-dir "$build_dir" --output-on-failure "${only[@]}" \
  -j "${SANITIZE_TEST_JOBS:-$(nproc)}"
