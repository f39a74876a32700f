// The command bridge's round trip as the page sees it: runtime_info through the page
// interface, one call after another, in the real program driven by WebDriver. The web view's
// clock ticks in whole milliseconds, so calls are timed in runs of ten and each run's time
// is shared among its calls (a resolution of 0.1 ms per call).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "shell/webdriver_session.hpp"

namespace {

void BM_BridgeRoundTripRuntimeInfo(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs an X display (run under scripts/with-test-services.sh)");
    return;
  }
  std::string error;
  auto session = quillora::testing::WebDriverSession::start({QUILLORA_AUTOMATION_BINARY,
                                                             {"--api-base-url=http://127.0.0.1:9"},
                                                             {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
                                                            error);
  if (!session) {
    state.SkipWithError(error.c_str());
    return;
  }
  constexpr const char* kRoundTrips = R"(
    const [count, done] = arguments;
    const wait = () => window.__QUILLORA_INTERNALS__ ? run() : setTimeout(wait, 20);
    const run = async () => {
      const invoke = window.__QUILLORA_INTERNALS__.invoke;
      for (let i = 0; i < 50; i++) await invoke('runtime_info', {});
      const times = [];
      for (let i = 0; i < count; i++) {
        const t0 = performance.now();
        for (let j = 0; j < 10; j++) await invoke('runtime_info', {});
        times.push((performance.now() - t0) / 10);
      }
      done(times);
    };
    wait();)";
  std::vector<double> all;
  for (auto _ : state) {
    const auto reply = session->execute_async(kRoundTrips, nlohmann::json::array({300}));
    if (!reply.ok) {
      state.SkipWithError(reply.value.dump().c_str());
      return;
    }
    double total = 0;
    for (const auto& t : reply.value) {
      all.push_back(t.get<double>());
      total += t.get<double>();
    }
    state.SetIterationTime(total / 1000 / double(reply.value.size()));
  }
  std::sort(all.begin(), all.end());
  state.counters["p50_ms"] = all[all.size() / 2];
  state.counters["p99_ms"] = all[all.size() * 99 / 100];
  state.counters["max_ms"] = all.back();
}
BENCHMARK(BM_BridgeRoundTripRuntimeInfo)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
