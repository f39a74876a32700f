#pragma once
// What the window's figure programs share: how many samples to take, their summary as the
// figures are printed (median, p95, min, max) and the machine's load beside it, and the page's
// way to know that a frame has been painted, and the processor time the program spent. Times
// only: nothing here asserts one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "e2e/process_memory.hpp"

namespace quillora::testing {

// A count from the environment, within bounds; `fallback` when unset.
inline int samples_asked(const char* name, int fallback, int low, int high) {
  const char* given = std::getenv(name);
  return std::clamp(given && *given ? std::atoi(given) : fallback, low, high);
}

// The value below which `fraction` of the figures lie (the page benchmarks' own definition).
inline double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

inline void print_figure(const char* what, const std::vector<double>& values) {
  if (values.empty()) {
    std::printf("  %-46s no samples\n", what);
    return;
  }
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  std::printf("  %-46s median %7.1f ms   p95 %7.1f ms   min %7.1f ms   max %7.1f ms   (%zu)\n", what,
              percentile(values, 0.5), percentile(values, 0.95), *low, *high, values.size());
}

// The processor time the program's processes have used so far, in milliseconds: the web
// process's and all of them together.
inline std::pair<double, double> program_cpu_ms() {
  double web = 0, all = 0;
  for (const auto& process :
       program_memory(QUILLORA_AUTOMATION_BINARY).value_or(std::vector<ProcessMemory>{})) {
    all += process.cpu_seconds * 1000;
    if (process.role == "web") web += process.cpu_seconds * 1000;
  }
  return {web, all};
}

// The machine's load average over the last one, five and fifteen minutes, as a line.
inline void print_load(const char* when) {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

// Page script: afterPaint() resolves with performance.now() once the frame in which it was
// called has been painted. Called from an animation-frame callback, its message lands after
// that frame's paint (the review page benchmarks' way, ui/e2e/review-page/keystrokes.ts).
inline constexpr const char* kAfterPaint = R"(
  const afterPaint = () => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      // A port left open stays registered with the engine.
      channel.port1.close();
      channel.port2.close();
      resolve(performance.now());
    };
    channel.port2.postMessage(null);
  });)";

}  // namespace quillora::testing
