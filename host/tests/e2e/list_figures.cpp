// The lists at the size years of work leave them, in the real window against the demo service
// seeded with N reports, patients and clinics (`--seed-records`): "Histórico" opened and
// refreshed, "Pacientes" opened and searched for "mari" (a tenth of them), "Clínicas" opened.
// Each is timed in the page from the click (or from the end of the search's typing pause) to
// the next painted frame and to the frame that shows the list's answer, with the longest time
// between two frames meanwhile (how long the window stood still), and the web process's memory
// (PSS) over "Início" before the list, while it is shown and 5 s after leaving it.
// QUILLORA_LIST_SIZES picks the sizes (100,1000,10000,50000 by default; the patients and the
// clinics up to 10,000). A figure, not a test: nothing here asserts a time. scripts/bench.sh
// runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/figures.hpp"
#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

constexpr int kLargestPatientsAndClinics = 10000;

std::vector<int> sizes_asked() {
  const char* given = std::getenv("QUILLORA_LIST_SIZES");
  std::stringstream text(given && *given ? given : "100,1000,10000,50000");
  std::vector<int> sizes;
  for (std::string part; std::getline(text, part, ',');)
    if (const int n = std::atoi(part.c_str()); n > 0) sizes.push_back(n);
  return sizes;
}

// Records every frame from now on, the next click's time and the last key's; `shown` (a
// condition's body) is checked in each frame, and the first frame in which it holds is timed to
// its paint. The page's policy admits no script made from text, so the condition is written in.
std::string watch(const std::string& shown, const std::string& busy) {
  return std::string(kAfterPaint) + R"(
  const fig = { start: null, key: null, frames: [], shown: null, done: false };
  window.__fig = fig;
  const shown = () => {)" +
         shown + R"(};
  document.addEventListener("click", (event) => { if (fig.shown === null) fig.start = event.timeStamp; }, { capture: true });
  document.addEventListener('keydown', (event) => { fig.key = event.timeStamp; }, { capture: true });
  const frame = (at) => {
    fig.frames.push(at);
    if (fig.shown === null && (fig.start !== null || fig.key !== null) && shown()) {
      fig.shown = -1;
      afterPaint().then((painted) => { fig.shown = painted; });
    }
    if (!fig.done) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  // What the page shows while it waits may last less than a frame: it is seen in the document.
  const busy = () => {)" +
         busy + R"(};
  new MutationObserver(() => { if (!fig.done && busy()) fig.busy = true; })
      .observe(document.body, { subtree: true, childList: true, attributes: true });
  return true;)";
}

// From `start` (the click, or the end of the typing pause): the next painted frame (the frame
// after the first to begin past it), the list shown, and the longest time between two frames up
// to then.
constexpr const char* kRead = R"(
  const fig = window.__fig;
  fig.done = true;
  const start = arguments[0] === null ? fig.start : fig.key + arguments[0];
  const frames = fig.frames;
  const first = frames.findIndex((at) => at >= start);
  const next = first >= 0 && first + 1 < frames.length ? frames[first + 1] - start : null;
  let frozen = first > 0 ? frames[first] - start : 0;
  for (let i = Math.max(first, 1); i < frames.length && frames[i - 1] <= fig.shown; i += 1)
    frozen = Math.max(frozen, frames[i] - frames[i - 1]);
  return { next, shown: fig.shown - start, frozen };)";

struct Timing {
  double next = 0, shown = 0, frozen = 0;
};

double web_pss() {
  for (const auto& process :
       program_memory(QUILLORA_AUTOMATION_BINARY).value_or(std::vector<ProcessMemory>{}))
    if (process.role == "web") return process.pss_mib;
  return 0;
}

class ListFigures : public WindowTest, public ::testing::WithParamInterface<int> {
 protected:
  ListFigures() : WindowTest("list-figures") {
    const int n = GetParam();
    const int others = std::min(n, kLargestPatientsAndClinics);
    service_arguments_ = {"--seed-records=" + std::to_string(n) + "," + std::to_string(others) + "," +
                          std::to_string(others)};
  }

  json menu() {
    const auto found = page_->find({"complementary", "Menu do Quillora"});
    return found ? *found : json(nullptr);
  }

  // Until `condition` holds, however long the page is frozen (at most 10 minutes).
  bool wait_for(const std::string& condition) {
    for (int tries = 0; tries < 30; ++tries)
      if (page_->until(condition)) return true;
    return false;
  }

  // Watches the frames while `act` runs, up to `shown`; `pause_ms` for a search typed.
  // `busy`: what the page shows while the answer is awaited, seen before `shown` counts.
  void timed(const std::string& shown, const std::function<void()>& act, Timing& timing,
             json pause_ms = nullptr, const std::string& busy = "return false;") {
    ASSERT_EQ(page_->eval(watch(shown, busy)), true) << page_->why();
    ASSERT_NO_FATAL_FAILURE(act());
    ASSERT_TRUE(wait_for("return window.__fig.shown > 0;")) << page_->why();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const json read = page_->eval(kRead, json::array({pause_ms}));
    ASSERT_TRUE(read.is_object() && read["shown"].is_number()) << read.dump();
    timing = {read["next"].is_number() ? read["next"].get<double>() : -1, read["shown"], read["frozen"]};
  }

  // "Início", the memory 5 s later.
  void leave(double& after) {
    const json sidebar = menu();
    ASSERT_NO_FATAL_FAILURE(open_sidebar(sidebar));
    ASSERT_TRUE(page_->click(button("Início", sidebar))) << page_->why();
    ASSERT_TRUE(page_->find({"region", "Resumo da conta"})) << page_->why();
    ASSERT_NO_FATAL_FAILURE(close_sidebar(sidebar));
    std::this_thread::sleep_for(std::chrono::seconds(5));
    after = web_pss();
  }
};

void print_row(const char* what, int n, const Timing& t) {
  std::printf("  %-30s n=%-6d next frame %8.1f ms   shown %9.1f ms   longest frame %9.1f ms\n", what, n,
              t.next, t.shown, t.frozen);
}

void print_memory(const char* what, int n, double base, double shown, double after) {
  std::printf("  %-30s n=%-6d web PSS over \"Início\": shown %+7.1f MiB, 5 s after leaving %+7.1f MiB\n",
              what, n, shown - base, after - base);
  // Each size's figures as they come: a long run stopped keeps the sizes done.
  std::fflush(stdout);
}

constexpr const char* kHistoryShown = R"(
  return document.querySelector('section[aria-label="Laudos emitidos"] li') !== null &&
         document.querySelector('[data-testid=history-placeholders]') === null;)";

TEST_P(ListFigures, History) {
  const int n = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_program());
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(*page_));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const double base = web_pss();
  Timing open, refresh;
  ASSERT_NO_FATAL_FAILURE(timed(
      kHistoryShown, [&] { go_to(menu(), "Histórico"); }, open));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double shown = web_pss();
  // The refresh's answer: the placeholders seen, then the list again.
  ASSERT_NO_FATAL_FAILURE(timed(
      std::string("return window.__fig.busy === true && (() => {") + kHistoryShown + "})();",
      [&] { ASSERT_TRUE(page_->click(button("Atualizar histórico"))) << page_->why(); }, refresh, nullptr,
      "return document.querySelector('[data-testid=history-placeholders]') !== null;"));
  double after = 0;
  ASSERT_NO_FATAL_FAILURE(leave(after));
  print_load("after the history");
  print_row("\"Histórico\" opened", n, open);
  print_row("\"Atualizar histórico\"", n, refresh);
  print_memory("\"Histórico\"", n, base, shown, after);
}

TEST_P(ListFigures, Patients) {
  const int n = GetParam();
  if (n > kLargestPatientsAndClinics) GTEST_SKIP() << "patients up to " << kLargestPatientsAndClinics;
  ASSERT_NO_FATAL_FAILURE(start_program());
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(*page_));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const double base = web_pss();
  constexpr const char* kListed = R"(
    const results = document.querySelector('[data-testid=patient-results]');
    return results !== null && results.getAttribute('aria-busy') === 'false' &&
           results.querySelector('li') !== null;)";
  Timing open, search;
  ASSERT_NO_FATAL_FAILURE(timed(
      kListed, [&] { go_to(menu(), "Pacientes"); }, open));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double shown = web_pss();
  // The answer to "mari": the search under way seen, then its rows.
  ASSERT_NO_FATAL_FAILURE(timed(
      std::string("return window.__fig.busy === true && (() => {") + kListed + "})();",
      [&] { ASSERT_TRUE(page_->type(field("Buscar por nome ou CPF"), "mari")) << page_->why(); }, search, 300,
      "return document.querySelector('[data-testid=patient-results]')?.getAttribute('aria-busy') === "
      "'true';"));
  double after = 0;
  ASSERT_NO_FATAL_FAILURE(leave(after));
  print_load("after the patients");
  print_row("\"Pacientes\" opened", n, open);
  print_row("search \"mari\" (from the pause)", n, search);
  print_memory("\"Pacientes\"", n, base, shown, after);
}

TEST_P(ListFigures, Clinics) {
  const int n = GetParam();
  if (n > kLargestPatientsAndClinics) GTEST_SKIP() << "clinics up to " << kLargestPatientsAndClinics;
  ASSERT_NO_FATAL_FAILURE(start_program());
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(*page_));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const double base = web_pss();
  // "Configurações" opened first, so that the click timed is the one on "Clínicas".
  ASSERT_NO_FATAL_FAILURE(go_to(menu(), "Perfil", true));
  Timing open;
  ASSERT_NO_FATAL_FAILURE(timed(R"(return document.querySelector('ul[aria-label="Clínicas"] li') !== null;)",
                                [&] { go_to(menu(), "Clínicas", true); }, open));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double shown = web_pss();
  double after = 0;
  ASSERT_NO_FATAL_FAILURE(leave(after));
  print_load("after the clinics");
  print_row("\"Clínicas\" opened", n, open);
  print_memory("\"Clínicas\"", n, base, shown, after);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ListFigures, ::testing::ValuesIn(sizes_asked()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param);
                         });

}  // namespace
}  // namespace quillora::testing
