// How soon the PDF viewer follows the keyboard, in the real window against the demo service: the
// seeded physician signs in, opens "Histórico" and the demo's one-page report, whose page, drawn
// at the viewer's width, is taller than the viewer's area. With the viewer focused, Page Down
// and Page Up are pressed in turn (down to the end, up to the top, again)
// QUILLORA_MEASURE_SCROLLS times (40 by default, after two not counted), each once the scroll
// before it has settled. Each is timed in the page from the key's event time to the next painted
// frame (its animation frame, then a message that lands after the paint), to the first painted
// frame in which the viewer has moved, and to the frame of its last scroll event (the engine
// scrolls smoothly, over several frames). The figures are printed with the machine's load and
// the processor time the program's processes spent per key. A figure, not a test: nothing here
// asserts a time. scripts/measure-first-page.sh builds it in Release and runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "e2e/figures.hpp"
#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

constexpr const char* kViewer = "section[aria-label=\"Visualização interna do PDF\"]";
constexpr const char* kPageDown = "\uE00F";
constexpr const char* kPageUp = "\uE00E";
constexpr int kWarmUp = 2;

// The viewer's area and what it holds, once the page is drawn and its words laid over it.
constexpr const char* kViewerReady = R"(
  const viewer = document.querySelector(arguments[0]);
  const canvas = viewer?.querySelector('canvas[aria-label="Página 1 do PDF"]');
  if (!viewer || !canvas || viewer.getAttribute('aria-busy') === 'true') return false;
  if (performance.getEntriesByName('pdf-first-page-shown', 'mark').length === 0) return false;
  return viewer.querySelector('.text-layer span') !== null;)";

constexpr const char* kViewerSizes = R"(
  const viewer = document.querySelector(arguments[0]);
  const canvas = viewer.querySelector('canvas');
  return { area: viewer.clientHeight, content: viewer.scrollHeight, width: viewer.clientWidth,
           page: [canvas.clientWidth, canvas.clientHeight], pixels: [canvas.width, canvas.height] };)";

// Times every Page Down or Page Up from its keydown's time stamp (the clock of performance.now())
// to the frame after it, to the frame of the first scroll event after it and to the frame of
// its last. A scroll event comes in a frame's rendering steps, before its animation frames.
constexpr const char* kWatchBody = R"(
  const viewer = document.querySelector(arguments[0]);
  const watch = { samples: [] };
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'PageDown' && event.key !== 'PageUp') return;
    const now = performance.now();
    const pressed = event.timeStamp > 0 && event.timeStamp <= now ? event.timeStamp : now;
    const sample = { pressed, next: null, moved: null, settled: null, lastScroll: null, frames: 0, waiting: 1 };
    watch.samples.push(sample);
    requestAnimationFrame(() => afterPaint().then((painted) => { sample.next = painted - pressed; sample.waiting -= 1; }));
  }, true);
  viewer.addEventListener('scroll', () => {
    const sample = watch.samples.at(-1);
    if (sample === undefined) return;
    sample.lastScroll = performance.now();
    sample.frames += 1;
    sample.waiting += 1;
    requestAnimationFrame(() => afterPaint().then((painted) => {
      sample.moved ??= painted - sample.pressed;
      sample.settled = painted - sample.pressed;
      sample.waiting -= 1;
    }));
  }, { passive: true });
  window.__scrollWatch = watch;
  viewer.focus();
  return document.activeElement === viewer;)";

// Whether the key `arguments[0]` (counted from 1) has scrolled and settled: its frames painted
// and no scroll event for a while.
constexpr const char* kSettled = R"(
  const sample = window.__scrollWatch.samples[arguments[0] - 1];
  return sample !== undefined && sample.waiting === 0 && sample.moved !== null &&
         performance.now() - sample.lastScroll > 300;)";

constexpr const char* kPosition = R"(
  const viewer = document.querySelector(arguments[0]);
  return { top: viewer.scrollTop, end: viewer.scrollHeight - viewer.clientHeight };)";

class PdfScrollFigures : public WindowTest {
 protected:
  PdfScrollFigures() : WindowTest("pdf-scroll") {}
};

TEST_F(PdfScrollFigures, PageDownAndUpInTheViewer) {
  const int count = samples_asked("QUILLORA_MEASURE_SCROLLS", 40, 2, 1000);
  ASSERT_NO_FATAL_FAILURE(start_program());
  Page& page = *page_;
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(page));
  std::string row;
  ASSERT_NO_FATAL_FAILURE(first_history_row(row));
  ASSERT_TRUE(page.click({"button", row})) << page.why();
  ASSERT_TRUE(page.until(kViewerReady, json::array({kViewer}))) << page.why();

  const json sizes = page.eval(kViewerSizes, json::array({kViewer}));
  ASSERT_TRUE(sizes.is_object()) << page.why();
  // Nothing to time unless the page is taller than the area (the viewer has no zoom of its own).
  ASSERT_GT(sizes["content"].get<double>(), sizes["area"].get<double>() + 100) << sizes.dump();
  ASSERT_EQ(page.eval(std::string(kAfterPaint) + kWatchBody, json::array({kViewer})), true) << page.why();
  ASSERT_TRUE(page.shot("viewer-focused")) << page.why();

  bool down = true;
  const int presses = kWarmUp + count;
  std::pair<double, double> before{};
  for (int key = 1; key <= presses; ++key) {
    if (key == kWarmUp + 1) before = program_cpu_ms();
    const json position = page.eval(kPosition, json::array({kViewer}));
    ASSERT_TRUE(position.is_object()) << page.why();
    if (down && position["top"].get<double>() >= position["end"].get<double>() - 1) down = false;
    if (!down && position["top"].get<double>() <= 0) down = true;
    ASSERT_TRUE(page.press({down ? kPageDown : kPageUp})) << page.why();
    ASSERT_TRUE(page.until(kSettled, json::array({key}))) << "key " << key << ": " << page.why();
  }
  const auto after = program_cpu_ms();

  const json samples = page.eval("return window.__scrollWatch.samples;");
  ASSERT_TRUE(samples.is_array() && samples.size() == static_cast<std::size_t>(presses)) << samples.dump();
  std::vector<double> next, moved, settled, frames;
  for (std::size_t i = kWarmUp; i < samples.size(); ++i) {
    next.push_back(samples[i]["next"]);
    moved.push_back(samples[i]["moved"]);
    settled.push_back(samples[i]["settled"]);
    frames.push_back(samples[i]["frames"]);
  }
  std::printf(
      "\nScrolling the PDF viewer by Page Down and Page Up (the demo's one-page report; the viewer's area "
      "%.0f px high, %.0f px wide, its content %.0f px; the page %.0f x %.0f px, drawn at %.0f x %.0f)\n",
      sizes["area"].get<double>(), sizes["width"].get<double>(), sizes["content"].get<double>(),
      sizes["page"][0].get<double>(), sizes["page"][1].get<double>(), sizes["pixels"][0].get<double>(),
      sizes["pixels"][1].get<double>());
  print_load("at the end");
  std::printf("%d keys, after %d not counted:\n", count, kWarmUp);
  print_figure("key -> next painted frame", next);
  print_figure("key -> first frame moved", moved);
  print_figure("key -> last frame of the scroll", settled);
  std::printf("  scroll events per key: median %.0f\n", percentile(frames, 0.5));
  std::printf(
      "  processor time per key (its scroll and the wait for it to settle): all processes %.1f ms, "
      "the web process %.1f ms\n",
      (after.second - before.second) / count, (after.first - before.first) / count);
}

}  // namespace
}  // namespace quillora::testing
