// What a long copy costs in the PDF viewer beside a one-page one, in the real window against the
// demo service started with --report-pages: the seeded physician signs in, opens "Histórico" and
// opens the demo's report QUILLORA_MEASURE_COPIES times (3 by default), its PDF of 1 page, then
// of QUILLORA_MEASURE_PAGES (300 by default). Each opening gives the time from the click to the
// first page drawn and painted, the longest frame from the click until 2 s after that page
// showed, Page Down pressed QUILLORA_MEASURE_KEYS times (12 by default) timed from the key's
// event to the next painted frame, the web process's PSS while the copy is open (the most of a
// reading after the page showed and one after the keys) over its PSS in the history before the
// click, and its PSS 15 s after "Concluir" (QUILLORA_MEASURE_RELEASE_SECONDS). A figure, not a
// test: nothing here asserts a time or a size. scripts/measure-first-page.sh builds it in
// Release and runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "e2e/figures.hpp"
#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

constexpr const char* kViewer = "section[aria-label=\"Visualização interna do PDF\"]";
constexpr const char* kPageDown = "\uE00F";
constexpr const char* kPageUp = "\uE00E";

// The next click's event time, the marks of the last opening gone, and every frame's time from
// then on (the longest gap between two is how long the window stood frozen).
constexpr const char* kArm = R"(
  performance.clearMarks();
  window.__clickedAt = null;
  document.addEventListener('click', (event) => { window.__clickedAt = event.timeStamp; },
                            { capture: true, once: true });
  const frames = [];
  window.__frames = frames;
  const tick = (now) => { frames.push(now); if (window.__frames === frames) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  return true;)";

constexpr const char* kShown = R"(
  return performance.getEntriesByName('pdf-first-page-shown', 'mark').length > 0;)";

// From the click to the first page drawn and painted, and the longest frame since the click.
constexpr const char* kOpening = R"(
  const at = (name) => performance.getEntriesByName(name, 'mark').at(-1)?.startTime ?? null;
  const frames = window.__frames.filter((time) => time >= window.__clickedAt);
  window.__frames = null;
  let longest = 0;
  for (let i = 1; i < frames.length; i += 1) longest = Math.max(longest, frames[i] - frames[i - 1]);
  const viewer = document.querySelector(arguments[0]);
  return { viewer: at('pdf-viewer-shown') - window.__clickedAt,
           document: at('pdf-document-read') - window.__clickedAt,
           drawn: at('pdf-first-page-drawn') - window.__clickedAt,
           shown: at('pdf-first-page-shown') - window.__clickedAt, longest,
           pages: viewer.querySelectorAll('canvas').length,
           content: viewer.scrollHeight };)";

// Each Page Down or Page Up from its keydown's time stamp to the next painted frame.
constexpr const char* kWatchKeys = R"(
  const viewer = document.querySelector(arguments[0]);
  const keys = [];
  window.__keys = keys;
  document.addEventListener('keydown', (event) => {
    if (window.__keys !== keys || (event.key !== 'PageDown' && event.key !== 'PageUp')) return;
    const now = performance.now();
    const pressed = event.timeStamp > 0 && event.timeStamp <= now ? event.timeStamp : now;
    const sample = { next: null, lastScroll: now };
    keys.push(sample);
    requestAnimationFrame(() => afterPaint().then((painted) => { sample.next = painted - pressed; }));
  }, true);
  viewer.addEventListener('scroll', () => { const sample = keys.at(-1); if (sample) sample.lastScroll = performance.now(); },
                          { passive: true });
  viewer.focus();
  return document.activeElement === viewer;)";

// The key `arguments[0]` (from 1) painted, and its smooth scroll over for a while.
constexpr const char* kKeySettled = R"(
  const sample = window.__keys[arguments[0] - 1];
  return sample !== undefined && sample.next !== null && performance.now() - sample.lastScroll > 250;)";

constexpr const char* kPosition = R"(
  const viewer = document.querySelector(arguments[0]);
  return { top: viewer.scrollTop, end: viewer.scrollHeight - viewer.clientHeight };)";

double web_pss_mib() {
  double web = 0;
  for (const auto& process :
       program_memory(QUILLORA_AUTOMATION_BINARY).value_or(std::vector<ProcessMemory>{})) {
    if (process.role == "web") web += process.pss_mib;
  }
  return web;
}

struct Copy {
  double viewer = 0, document = 0, drawn = 0, shown = 0, longest = 0;
  double pages_mounted = 0, content_px = 0;
  std::vector<double> keys;
  double before_mib = 0, open_mib = 0, after_mib = 0;
};

class PdfLongCopyFigures : public WindowTest, public ::testing::WithParamInterface<int> {
 protected:
  PdfLongCopyFigures() : WindowTest("pdf-long-copy") {}
  void SetUp() override {
    pages_ = GetParam() == 1 ? 1 : samples_asked("QUILLORA_MEASURE_PAGES", 300, 2, 2000);
    service_arguments_.push_back("--report-pages=" + std::to_string(pages_));
    WindowTest::SetUp();
  }
  int pages_ = 1;
};

TEST_P(PdfLongCopyFigures, OpenedReadAndClosed) {
  const int copies = samples_asked("QUILLORA_MEASURE_COPIES", 3, 1, 50);
  const int key_count = samples_asked("QUILLORA_MEASURE_KEYS", 12, 1, 500);
  const int release_s = samples_asked("QUILLORA_MEASURE_RELEASE_SECONDS", 15, 0, 300);
  ASSERT_NO_FATAL_FAILURE(start_program());
  Page& page = *page_;
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(page));
  std::string row;
  ASSERT_NO_FATAL_FAILURE(first_history_row(row));
  std::this_thread::sleep_for(std::chrono::seconds(2));

  std::vector<Copy> figures;
  for (int i = 0; i < copies; ++i) {
    Copy copy;
    copy.before_mib = web_pss_mib();
    ASSERT_EQ(page.eval(kArm), true) << page.why();
    ASSERT_TRUE(page.click({"button", row})) << page.why();
    // A long copy may take far longer than one wait: up to two minutes.
    bool shown = false;
    for (int wait = 0; wait < 6 && !shown; ++wait) shown = page.until(kShown);
    ASSERT_TRUE(shown) << page.why();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const json opening = page.eval(kOpening, json::array({kViewer}));
    ASSERT_TRUE(opening.is_object() && opening["shown"].is_number()) << page.why();
    copy.viewer = opening["viewer"];
    copy.document = opening["document"];
    copy.drawn = opening["drawn"];
    copy.shown = opening["shown"];
    copy.longest = opening["longest"];
    copy.pages_mounted = opening["pages"];
    copy.content_px = opening["content"];
    copy.open_mib = web_pss_mib();
    if (i == 0) {
      ASSERT_TRUE(page.shot("opened-" + std::to_string(pages_))) << page.why();
    }

    ASSERT_EQ(page.eval(std::string(kAfterPaint) + kWatchKeys, json::array({kViewer})), true) << page.why();
    bool down = true;
    for (int key = 1; key <= key_count; ++key) {
      const json position = page.eval(kPosition, json::array({kViewer}));
      ASSERT_TRUE(position.is_object()) << page.why();
      if (down && position["top"].get<double>() >= position["end"].get<double>() - 1) down = false;
      if (!down && position["top"].get<double>() <= 0) down = true;
      ASSERT_TRUE(page.press({down ? kPageDown : kPageUp})) << page.why();
      ASSERT_TRUE(page.until(kKeySettled, json::array({key}))) << "key " << key << ": " << page.why();
    }
    const json keys = page.eval("const keys = window.__keys; window.__keys = null; return keys;");
    ASSERT_TRUE(keys.is_array()) << page.why();
    for (const auto& sample : keys) copy.keys.push_back(sample["next"]);
    copy.open_mib = std::max(copy.open_mib, web_pss_mib());
    if (i == 0) {
      ASSERT_TRUE(page.shot("read-" + std::to_string(pages_))) << page.why();
    }

    ASSERT_TRUE(page.click(button("Concluir"))) << page.why();
    ASSERT_TRUE(page.find({"region", "Laudos emitidos"})) << page.why();
    std::this_thread::sleep_for(std::chrono::seconds(release_s));
    copy.after_mib = web_pss_mib();
    figures.push_back(std::move(copy));
  }

  std::printf("\nThe demo's report as a copy of %d page%s, opened %d times from \"Histórico\"\n", pages_,
              pages_ == 1 ? "" : "s", copies);
  print_load("at the end");
  std::printf("  %-7s %11s %11s %11s %11s %13s %8s %11s %13s %12s %13s\n", "opening", "viewer", "document",
              "drawn", "on screen", "longest frame", "canvases", "Page Down", "web PSS", "while open",
              "15 s after");
  std::vector<double> shown, keys_all, open_growth, after_growth;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const Copy& c = figures[i];
    std::printf(
        "  %-7zu %8.1f ms %8.1f ms %8.1f ms %8.1f ms %10.1f ms %8.0f %8.1f ms %9.0f MiB %+8.0f MiB %+9.0f "
        "MiB\n",
        i + 1, c.viewer, c.document, c.drawn, c.shown, c.longest, c.pages_mounted, percentile(c.keys, 0.5),
        c.before_mib, c.open_mib - c.before_mib, c.after_mib - c.before_mib);
    shown.push_back(c.shown);
    keys_all.insert(keys_all.end(), c.keys.begin(), c.keys.end());
    open_growth.push_back(c.open_mib - c.before_mib);
    after_growth.push_back(c.after_mib - c.before_mib);
  }
  std::printf(
      "  (content %.0f px high; Page Down %d keys an opening; PSS over the history's before each click)\n",
      figures.front().content_px, key_count);
  print_figure("click -> first page on screen", shown);
  print_figure("Page Down -> next painted frame", keys_all);
  std::printf("  %-46s median %+7.0f MiB   max %+7.0f MiB\n", "web process PSS while open",
              percentile(open_growth, 0.5), *std::max_element(open_growth.begin(), open_growth.end()));
  std::printf("  %-46s median %+7.0f MiB   max %+7.0f MiB\n", "web process PSS 15 s after \"Concluir\"",
              percentile(after_growth, 0.5), *std::max_element(after_growth.begin(), after_growth.end()));
}

// 1: the one-page copy; 300 (QUILLORA_MEASURE_PAGES): the long one.
INSTANTIATE_TEST_SUITE_P(Pages, PdfLongCopyFigures, ::testing::Values(1, 300),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 1 ? std::string("OnePage") : std::string("LongCopy");
                         });

}  // namespace
}  // namespace quillora::testing
