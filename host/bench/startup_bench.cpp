// Start to the page's DOMContentLoaded and the memory of all processes (PSS of the UI, web and
// network processes), the program against a bare WebKitGTK window showing the same front end,
// alternately in the same run, both in the drawing mode the environment sets. Needs an X display (make bench
// runs it under Xvfb).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/process_tree.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using quillora::testing::process_tree;
using quillora::testing::read_file;

std::int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// `own_choice`: without the engine's drawing-mode variables, so that the program finds the
// renderer and chooses for itself, as it does on a physician's machine.
pid_t spawn(const std::vector<std::string>& args, bool own_choice) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
  if (own_choice) {
    unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
    unsetenv("WEBKIT_FORCE_COMPOSITING_MODE");
  }
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

double pss_mib(pid_t root) {
  double kib = 0;
  for (const pid_t pid : process_tree(root)) {
    std::istringstream rollup(read_file("/proc/" + std::to_string(pid) + "/smaps_rollup"));
    for (std::string line; std::getline(rollup, line);) {
      if (line.rfind("Pss:", 0) == 0) kib += std::stod(line.substr(4));
    }
  }
  return kib / 1024;
}

struct Start {
  double ms = 0;   // to DOMContentLoaded
  double mib = 0;  // PSS once settled
  bool ok = false;
};

Start measure(const std::vector<std::string>& args, const fs::path& ready, bool own_choice = false) {
  fs::remove(ready);
  const std::int64_t started = monotonic_ns();
  const pid_t pid = spawn(args, own_choice);
  Start result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (fs::exists(ready)) {
    result.ms = double(std::stoll(read_file(ready)) - started) / 1e6;
    // Memory once the page has settled (fonts, layout, the first paint).
    std::this_thread::sleep_for(std::chrono::seconds(2));
    result.mib = pss_mib(pid);
    result.ok = true;
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return result;
}

void BM_StartupAgainstBareWebView(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs an X display (run under scripts/with-test-services.sh)");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("quillora-startup-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::vector<std::string> program = {QUILLORA_AUTOMATION_BINARY, "--fixture-dir=" + dir.string(),
                                            "--api-base-url=http://127.0.0.1:9"};
  const std::vector<std::string> bare = {QUILLORA_BARE_WEBVIEW, QUILLORA_UI_DIST,
                                         (dir / "bare-ready").string()};
  // With the engine's drawing-mode variables set, the program also starts a third time without
  // them: its own choice, the renderer found at start-up (what that costs shows beside program_ms).
  const bool told =
      std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE") || std::getenv("WEBKIT_FORCE_COMPOSITING_MODE");
  double ours_ms = 0, bare_ms = 0, ours_mib = 0, bare_mib = 0, own_ms = 0, own_mib = 0;
  int runs = 0;
  for (auto _ : state) {
    // Alternate which goes first, so neither always meets warm caches.
    Start a, b, c;
    if (runs % 2 == 0) {
      a = measure(program, dir / "ready");
      b = measure(bare, dir / "bare-ready");
      if (told) c = measure(program, dir / "ready", true);
    } else {
      if (told) c = measure(program, dir / "ready", true);
      b = measure(bare, dir / "bare-ready");
      a = measure(program, dir / "ready");
    }
    if (!a.ok || !b.ok || (told && !c.ok)) {
      state.SkipWithError("a window did not reach DOMContentLoaded");
      break;
    }
    state.SetIterationTime(a.ms / 1000);
    ours_ms += a.ms, bare_ms += b.ms, ours_mib += a.mib, bare_mib += b.mib, own_ms += c.ms, own_mib += c.mib;
    ++runs;
  }
  fs::remove_all(dir);
  if (runs == 0) return;
  state.counters["program_ms"] = ours_ms / runs;
  state.counters["bare_ms"] = bare_ms / runs;
  state.counters["start_ratio"] = ours_ms / bare_ms;
  state.counters["program_pss_MiB"] = ours_mib / runs;
  state.counters["bare_pss_MiB"] = bare_mib / runs;
  state.counters["pss_ratio"] = ours_mib / bare_mib;
  if (told) {
    state.counters["own_choice_ms"] = own_ms / runs;
    state.counters["own_choice_pss_MiB"] = own_mib / runs;
  }
}
BENCHMARK(BM_StartupAgainstBareWebView)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
