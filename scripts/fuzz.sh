#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build-fuzz/ and runs each for
# FUZZ_SECONDS (default 30) from the committed seeds plus the corpus kept in build-fuzz/.
# A crash leaves its input as build-fuzz/crash-* and fails the script. A tiny WebP with alpha
# may legitimately claim 8000 × 8000 pixels (within the decode limits) and is decoded at full
# size: under the sanitizers such a unit takes seconds, hence the generous per-unit time-out of
# the picture targets.
# CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (2 unless given).
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh                  a longer run by hand
#   FUZZ_TARGETS="json_text command_args" bash scripts/fuzz.sh   only these targets
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S host/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-2}"
# target  longest input  seconds per input
limits="prepare_staged_file 65536 60
prepare_logo 65536 60
command_args 16384 10
json_text 16384 10
service_replies 16384 10
report_schema 65536 20
report_pdf_reply 16384 10
worksheet_pdf 65536 20
dictation_messages 16384 10"
while read -r target max_len timeout; do
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $target "* ]]; then continue; fi
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "fuzz: $target for ${seconds}s"
  (cd build-fuzz && ./fuzz_$target -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2560 \
     -max_len="$max_len" -print_final_stats=1 "corpus/$target" "../host/fuzz/seeds/$target")
done <<<"$limits"
echo "fuzz: no crash"
