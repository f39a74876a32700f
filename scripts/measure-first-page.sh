#!/usr/bin/env bash
# The PDF viewer's figures in the real window against the demo service, with the program and the
# front end in Release (build-release/, beside the benchmarks), composited and not: how soon an
# issued report's copy shows after "Abrir", then how soon the viewer follows Page Down and Page
# Up, then what a long copy (QUILLORA_MEASURE_PAGES, 300 by default) costs beside a one-page one:
# its first page, Page Down and the web process's memory while open and after "Concluir". Prints
# the machine's load, the renderer's chunk sizes and the figures; QUILLORA_MEASURE_OPENINGS sets
# how many openings (10 by default), QUILLORA_MEASURE_SCROLLS how many keys (40 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-release
source scripts/ccache-env.sh
source scripts/node-env.sh
(cd ui && npm run --silent build)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILLORA_API_BASE_URL="${QUILLORA_API_BASE_URL:-http://127.0.0.1:8787}" >/dev/null
cmake --build "$build_dir" --target e2e_first_page_figures e2e_pdf_scroll_figures e2e_pdf_long_copy_figures
echo "== load: $(uptime)"
echo "== the renderer's chunks (bytes as built, and as embedded with Brotli):"
for chunk in ui/dist/assets/pdf-*.js ui/dist/assets/pdf.worker.min-*.mjs; do
  printf '  %-44s %9d %9d\n' "$(basename "$chunk")" "$(stat -c %s "$chunk")" "$(brotli -c -q 11 -w 22 "$chunk" | wc -c)"
done
source scripts/drawing-modes.sh
for mode in "${drawing_modes[@]}"; do
  echo "== $mode (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  env $(drawing_mode_env "$mode") bash scripts/with-test-services.sh \
    "$build_dir/host/tests/e2e/e2e_first_page_figures" --gtest_brief=1
done
for mode in "${drawing_modes[@]}"; do
  echo "== scrolling the viewer, $mode (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  env $(drawing_mode_env "$mode") bash scripts/with-test-services.sh \
    "$build_dir/host/tests/e2e/e2e_pdf_scroll_figures" --gtest_brief=1
done
for mode in "${drawing_modes[@]}"; do
  echo "== a long copy beside a one-page one, $mode (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  env $(drawing_mode_env "$mode") bash scripts/with-test-services.sh \
    "$build_dir/host/tests/e2e/e2e_pdf_long_copy_figures" --gtest_brief=1
done
