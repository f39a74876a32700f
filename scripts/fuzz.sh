#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build-fuzz/ and runs each for
# FUZZ_SECONDS (default 30) from the committed seeds plus the corpus kept in build-fuzz/.
# A crash leaves its input as build-fuzz/crash-* and fails the script. A tiny WebP with alpha
# may legitimately claim 8000 × 8000 pixels (within the decode limits) and is decoded at full
# size: under the sanitizers such a unit takes seconds, hence the generous per-unit time-out.
# CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (2 unless given).
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh     a longer run by hand
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S host/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-2}"
for target in prepare_staged_file prepare_logo; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "fuzz: $target for ${seconds}s"
  (cd build-fuzz && ./fuzz_$target -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2560 \
     -max_len=65536 -print_final_stats=1 "corpus/$target" "../host/fuzz/seeds/$target")
done
echo "fuzz: no crash"
