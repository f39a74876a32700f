// How soon dictation's live text is painted in a long paper, in the real window against the demo
// service: the seeded physician starts a thyroid report, pastes a 400-line text onto the paper
// (the page benchmarks' long paper) and presses the microphone; a known speech signal is spoken
// into the test sound server's virtual microphone. The demo, started with its live text on
// (`--live-dictation`), answers every second of speech with the report's text and what was said
// so far, as the paper follows the voice: each update comes the real way, through the host's
// dictation socket and its channel to the page, into the editor, which gives the paper the new
// text. Each is timed in the page from its arrival (the mark the editor leaves as a live text
// arrives) to the paper's blocks changed and to the next painted frame (its animation frame,
// then a message that lands after the paint), beside frames without an update.
// QUILLORA_DICTATION_UPDATES updates are counted (30 by default), after two not counted; "Ok"
// ends the dictation. The figures are printed with the machine's load and the processor time of
// the program's processes per update. A figure, not a test: nothing here asserts a time.
// scripts/bench.sh builds it in Release and runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/figures.hpp"
#include "e2e/speech_signal.hpp"
#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

constexpr int kPaperLines = 400;
constexpr int kWarmUp = 2;
constexpr const char* kPaper = "[role=textbox][aria-label=\"Laudo\"]";

// The page benchmarks' long paper: a heading every ten lines, measurements between.
std::string long_paper() {
  std::string text;
  for (int i = 0; i < kPaperLines; ++i) {
    if (i > 0) text += '\n';
    text += i % 10 == 0 ? "SEÇÃO " + std::to_string(i)
                        : "Medida " + std::to_string(i) + ": " + std::to_string(i) + " mm";
  }
  return text;
}

// Pasted as the physician pastes a text (the editor's own paste), its end brought into view,
// where dictation adds what is said.
constexpr const char* kPaste = R"(
  const [selector, text] = arguments;
  const paper = document.querySelector(selector);
  if (paper === null) return false;
  paper.focus();
  const data = new DataTransfer();
  data.setData('text/plain', text);
  const paste = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
  paper.dispatchEvent(paste);
  return paste.defaultPrevented;)";

constexpr const char* kPaperHolds = R"(
  const paper = document.querySelector(arguments[0]);
  if (paper === null || paper.children.length !== arguments[1]) return false;
  paper.lastElementChild.scrollIntoView({ block: 'center' });
  return true;)";

// Every live text that changes the paper: from its arrival (the editor's mark) to the paper's
// blocks changed (the observer runs in the task that changed them), to the start of the frame
// after (its animation frame: what came before is waiting, for the page or an earlier frame)
// and to that frame painted.
constexpr const char* kWatchBody = R"(
  const paper = document.querySelector(arguments[0]);
  const watch = { samples: [], quiet: [], seen: null };
  // A while after an update, a frame with nothing new (the dialog's voice wave goes on): what a
  // frame costs without one, unless an update came meanwhile.
  const quietFrame = () => {
    const seen = watch.seen;
    requestAnimationFrame(() => {
      if (watch.seen !== seen) return;
      const begun = performance.now();
      afterPaint().then((painted) => { if (watch.seen === seen) watch.quiet.push(painted - begun); });
    });
  };
  new MutationObserver(() => {
    const mark = performance.getEntriesByName('dictation-text-arrived', 'mark').at(-1);
    if (mark === undefined || mark.startTime === watch.seen) return;
    watch.seen = mark.startTime;
    const arrived = mark.startTime;
    const rendered = performance.now() - arrived;
    requestAnimationFrame(() => {
      const frame = performance.now() - arrived;
      afterPaint().then((painted) => {
        watch.samples.push({ rendered, frame, painted: painted - arrived });
        setTimeout(quietFrame, 400);
      });
    });
  }).observe(paper, { childList: true, characterData: true, subtree: true });
  window.__dictationWatch = watch;
  return true;)";

constexpr const char* kSampled = "return window.__dictationWatch.samples.length >= arguments[0];";

// Until the button of that accessible name (its label, else its text) can be pressed.
constexpr const char* kEnabled = R"(
  const b = [...document.querySelectorAll('button')].find((b) =>
    b.getAttribute('aria-label') === arguments[0] || b.textContent.trim() === arguments[0]);
  return b !== undefined && !b.disabled;)";

class DictationFigures : public WindowTest {
 protected:
  DictationFigures() : WindowTest("dictation-figures") { service_arguments_ = {"--live-dictation"}; }

  void SetUp() override {
    server_ = test_sound_server();
    if (!server_) GTEST_SKIP() << "needs the sound server of scripts/with-test-services.sh";
    // The program's microphone is that server's default source.
    setenv("PULSE_SERVER", server_->c_str(), 1);
    WindowTest::SetUp();
  }

  std::optional<std::string> server_;
};

TEST_F(DictationFigures, LiveTextInA400LinePaper) {
  const int count = samples_asked("QUILLORA_DICTATION_UPDATES", 30, 1, 600);
  ASSERT_NO_FATAL_FAILURE(open_seeded_thyroid_report());
  Page& page = *page_;
  ASSERT_TRUE(page.find({"textbox", "Laudo"})) << page.why();
  const std::string written = long_paper();
  ASSERT_EQ(page.eval(kPaste, json::array({kPaper, written})), true) << page.why();
  ASSERT_TRUE(page.until(kPaperHolds, json::array({kPaper, kPaperLines}))) << page.why();
  ASSERT_EQ(page.eval(std::string(kAfterPaint) + kWatchBody, json::array({kPaper})), true) << page.why();

  ASSERT_TRUE(page.until(kEnabled, json::array({"Ditar conclusão"}))) << page.why();
  ASSERT_TRUE(page.click(button("Ditar conclusão"))) << page.why();
  ASSERT_TRUE(page.until(
      "return document.querySelector('[role=status][aria-label=\"Captura de voz em andamento\"]') !== null;"))
      << page.why();
  std::pair<double, double> before{}, after{};
  {
    std::string error;
    const auto player = speak_into_test_microphone(error);
    ASSERT_TRUE(player) << error;
    // A second of speech each; a loaded machine may take a while to capture.
    bool sampled = false;
    for (int wait = 0; wait < 5 && !sampled; ++wait) sampled = page.until(kSampled, json::array({kWarmUp}));
    ASSERT_TRUE(sampled) << page.why();
    before = program_cpu_ms();
    sampled = false;
    for (int wait = 0; wait < 5 + count / 10 && !sampled; ++wait)
      sampled = page.until(kSampled, json::array({kWarmUp + count}));
    after = program_cpu_ms();
    ASSERT_FALSE(player->failed());
    ASSERT_TRUE(sampled) << page.why();
    ASSERT_TRUE(page.shot("dictating")) << page.why();
  }
  ASSERT_TRUE(page.click(button("Ok"))) << page.why();
  ASSERT_TRUE(page.until("return !document.querySelector('[data-testid=\"captured-speech\"]');"))
      << page.why();
  ASSERT_TRUE(page.until(kEnabled, json::array({"Ditar conclusão"}))) << page.why();
  // What was said is on the paper, below what was written: the updates timed were the dictation's.
  const json paper = page.eval(
      "return [...document.querySelector(arguments[0]).children].map((line) => "
      "line.textContent).join('\\n');",
      json::array({kPaper}));
  ASSERT_TRUE(paper.is_string()) << page.why();
  EXPECT_TRUE(paper.get<std::string>().starts_with(written + "\nExame realizado sem intercorrências."));

  const json samples = page.eval("return window.__dictationWatch.samples;");
  ASSERT_TRUE(samples.is_array() && samples.size() >= static_cast<std::size_t>(kWarmUp + count))
      << samples.dump();
  std::vector<double> rendered, frame, drawn, painted;
  for (std::size_t i = kWarmUp; i < static_cast<std::size_t>(kWarmUp + count); ++i) {
    rendered.push_back(samples[i]["rendered"]);
    frame.push_back(samples[i]["frame"]);
    drawn.push_back(samples[i]["painted"].get<double>() - samples[i]["frame"].get<double>());
    painted.push_back(samples[i]["painted"]);
  }
  std::printf(
      "\nDictation's live text in a %d-line paper (one update a second of speech, %d counted after %d)\n",
      kPaperLines, count, kWarmUp);
  print_load("at the end");
  print_figure("arrival -> next painted frame", painted);
  print_figure("  arrival -> paper's blocks changed", rendered);
  print_figure("  arrival -> that frame begins", frame);
  print_figure("  frame begins -> painted", drawn);
  std::vector<double> quiet;
  for (const auto& sample : page.eval("return window.__dictationWatch.quiet;")) quiet.push_back(sample);
  print_figure("a frame without an update, begins -> painted", quiet);
  std::printf(
      "  processor time per update (a second of capture, socket and paper): all processes %.1f ms, "
      "the web process %.1f ms\n",
      (after.second - before.second) / count, (after.first - before.first) / count);
}

}  // namespace
}  // namespace quillora::testing
