// How soon an issued report's copy shows after "Abrir", in the real window against the demo
// service: the seeded physician signs in, opens "Histórico" and opens the demo's one-page report
// QUILLORA_MEASURE_OPENINGS times (10 by default), with "Concluir" between. Each opening is timed
// in the page, from the click's event time to the marks the viewer leaves on the performance
// timeline (viewer shown, document read, first page drawn, that page painted on screen), and the
// figures are printed: the
// first opening on its own, then median, min and max of the later ones, with the processor time
// the program's processes spent on each opening (a busy machine stretches the wall time, much
// less the work). A figure, not a test: nothing here asserts a time.
// scripts/measure-first-page.sh builds it in Release and runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "e2e/figures.hpp"
#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

// The next click's event time (the same clock as performance.now()), with the earlier marks gone.
constexpr const char* kArm = R"(
  performance.clearMarks();
  window.__clickedAt = null;
  document.addEventListener('click', (event) => { window.__clickedAt = event.timeStamp; },
                            { capture: true, once: true });
  return true;)";

// Milliseconds from the click to each mark, and whether the drawn page shows anything but white.
constexpr const char* kRead = R"(
  const at = (name) => performance.getEntriesByName(name, 'mark').at(-1)?.startTime ?? null;
  const since = (name) => at(name) === null ? null : at(name) - window.__clickedAt;
  const canvas = document.querySelector('canvas[aria-label="Página 1 do PDF"]');
  let inked = false;
  if (canvas && canvas.width > 0) {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (let i = 0; i < data.length && !inked; i += 4)
      inked = data[i + 3] !== 0 && (data[i] < 250 || data[i + 1] < 250 || data[i + 2] < 250);
  }
  return { viewer: since('pdf-viewer-shown'), document: since('pdf-document-read'),
           drawn: since('pdf-first-page-drawn'), shown: since('pdf-first-page-shown'), inked };)";

struct Opening {
  double viewer, document, drawn, shown;
  double web_cpu_ms, all_cpu_ms;  // processor time from before the click to the page drawn
};

void print_summary(const char* what, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  std::printf("  %-34s median %7.1f ms   min %7.1f ms   max %7.1f ms\n", what, median, values.front(),
              values.back());
}

class FirstPageFigures : public WindowTest {
 protected:
  FirstPageFigures() : WindowTest("first-page") {}
};

TEST_F(FirstPageFigures, FromAbrirToTheFirstPageDrawn) {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Page& page = *page_;
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(page));
  std::string row;
  ASSERT_NO_FATAL_FAILURE(first_history_row(row));

  std::vector<Opening> openings;
  const int count = samples_asked("QUILLORA_MEASURE_OPENINGS", 10, 2, 200);
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(page.eval(kArm), true) << page.why();
    const auto [web_before, all_before] = program_cpu_ms();
    ASSERT_TRUE(page.click({"button", row})) << page.why();
    ASSERT_TRUE(page.until("return performance.getEntriesByName('pdf-first-page-shown', 'mark').length > 0;"))
        << page.why();
    const auto [web_after, all_after] = program_cpu_ms();
    const json read = page.eval(kRead);
    ASSERT_TRUE(read.is_object() && read["drawn"].is_number() && read["document"].is_number() &&
                read["shown"].is_number())
        << read.dump();
    EXPECT_EQ(read["inked"], true) << "opening " << i + 1 << ": the first page is blank";
    openings.push_back({read["viewer"], read["document"], read["drawn"], read["shown"],
                        web_after - web_before, all_after - all_before});
    if (i == 0) {
      ASSERT_TRUE(page.shot("first-page-drawn")) << page.why();
    }
    ASSERT_TRUE(page.click(button("Concluir"))) << page.why();
    ASSERT_TRUE(page.find({"region", "Laudos emitidos"})) << page.why();
  }

  std::printf("\nFirst page visible after \"Abrir\" (the demo's one-page report, %d openings)\n", count);
  double load = 0;
  getloadavg(&load, 1);
  std::printf("  %-8s %14s %16s %18s %16s %20s\n", "opening", "viewer shown", "document read",
              "first page drawn", "on screen", "processor: web, all");
  for (std::size_t i = 0; i < openings.size(); ++i)
    std::printf("  %-8zu %11.1f ms %13.1f ms %15.1f ms %13.1f ms %9.0f ms %6.0f ms\n", i + 1,
                openings[i].viewer, openings[i].document, openings[i].drawn, openings[i].shown,
                openings[i].web_cpu_ms, openings[i].all_cpu_ms);
  std::printf("load average (1 min) at the end: %.1f\n", load);
  std::printf(
      "first opening (the renderer's first document): %.1f ms, on screen %.1f ms, processor %.0f ms (web "
      "%.0f ms)\n",
      openings.front().drawn, openings.front().shown, openings.front().all_cpu_ms,
      openings.front().web_cpu_ms);
  std::printf("later openings (%zu):\n", openings.size() - 1);
  std::vector<double> viewer, read, drawn, render, paint, shown, web_cpu, all_cpu;
  for (std::size_t i = 1; i < openings.size(); ++i) {
    web_cpu.push_back(openings[i].web_cpu_ms);
    all_cpu.push_back(openings[i].all_cpu_ms);
    viewer.push_back(openings[i].viewer);
    read.push_back(openings[i].document - openings[i].viewer);
    render.push_back(openings[i].drawn - openings[i].document);
    drawn.push_back(openings[i].drawn);
    paint.push_back(openings[i].shown - openings[i].drawn);
    shown.push_back(openings[i].shown);
  }
  print_summary("click -> first page drawn", drawn);
  print_summary("  click -> viewer (open_report_pdf)", viewer);
  print_summary("  viewer -> document read", read);
  print_summary("  document -> first page drawn", render);
  print_summary("click -> first page on screen", shown);
  print_summary("  drawn -> painted (next frame)", paint);
  print_summary("processor time, all processes", all_cpu);
  print_summary("  the web process", web_cpu);
}

}  // namespace
}  // namespace quillora::testing
