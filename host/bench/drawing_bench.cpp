// What finding the drawing mode costs: the renderer asked of EGL (a context made and dropped),
// as the program does on a thread of its own at start-up, and the choice made from it. The
// program's window waits for it only if its web view is created first.
#include <benchmark/benchmark.h>

#include "shell/drawing/compositing_policy.hpp"
#include "shell/gtk/gl_renderer.hpp"

namespace {

using quillora::shell::Compositing;

void BM_QueryGlRenderer(benchmark::State& state) {
  std::optional<std::string> renderer;
  for (auto _ : state) {
    renderer = quillora::shell::query_gl_renderer();
    benchmark::DoNotOptimize(renderer);
  }
  const Compositing choice = quillora::shell::compositing_for_renderer(renderer);
  state.SetLabel((renderer ? *renderer : std::string("(no renderer)")) + ": compositing " +
                 (choice == Compositing::on    ? "on"
                  : choice == Compositing::off ? "off"
                                               : "left to the engine"));
}
BENCHMARK(BM_QueryGlRenderer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
