// The embedded front end: the exact-match lookup of a key, and a lookup with the Brotli
// decompression of the largest file (what serving it costs, with no cache).
#include <benchmark/benchmark.h>

#include "shell/assets/asset_set.hpp"

namespace {

using quillora::shell::app_assets;

void BM_AssetLookup(benchmark::State& state) {
  const auto entries = app_assets().entries();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(app_assets().find(entries[i].key));
    i = (i + 1) % entries.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssetLookup);

void BM_LargestAssetLookupAndDecompression(benchmark::State& state) {
  const auto entries = app_assets().entries();
  const auto* largest = &entries[0];
  for (const auto& entry : entries) {
    if (entry.size > largest->size) largest = &entry;
  }
  state.SetLabel(std::string(largest->key) + " " + std::to_string(largest->size) + " B, stored " +
                 std::to_string(largest->stored_size) + " B");
  for (auto _ : state) {
    auto bytes = app_assets().get(largest->key);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(largest->size));
}
BENCHMARK(BM_LargestAssetLookupAndDecompression)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
