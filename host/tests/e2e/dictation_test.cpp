// Dictation end to end in the real window, against the demo service's dictation socket: the
// seeded physician writes the start of a thyroid report on the paper and presses the
// microphone; a known speech signal is spoken into the test sound server's virtual
// microphone, the program's default source. The demo hears one fixed sentence in every second that
// is not silence: the dialog shows it as it is heard, and "Ok" puts it on the paper below what
// was written; in a form review (the rectification of the demo's seeded report) it is added to
// the conclusion once the run is over. Screenshots go to
// <build>/host/tests/e2e/screenshots/dictation/paper/ and …/dictation/form/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/speech_signal.hpp"
#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

// What the demo's dictation socket hears in a second of sound.
constexpr std::string_view kSentence = "Exame realizado sem intercorrências.";
constexpr const char* kWritten = "Tireoide de dimensões normais, parênquima homogêneo.";
// The conclusion of the demo's seeded form report.
constexpr const char* kSeededConclusion =
    "Gestação tópica, feto único, vivo, com biometria compatível com 28 semanas e 2 dias.";

constexpr const char* kPaperText =
    "const paper = document.querySelector('[role=textbox][aria-label=\"Laudo\"]');"
    "return paper === null ? null : [...paper.children].map((line) => line.textContent).join('\\n');";
constexpr const char* kCapturedSpeech =
    "return document.querySelector('[data-testid=\"captured-speech\"]')?.textContent ?? null;";

// Records in window.__conclusions every value the page gives the form review's conclusion.
constexpr const char* kRecordConclusions = R"(
  const area = document.getElementById('technical-conclusion');
  const value = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value');
  window.__conclusions = [];
  Object.defineProperty(area, 'value', {
    configurable: true,
    get() { return value.get.call(this); },
    set(text) { window.__conclusions.push(text); value.set.call(this, text); },
  });
  return true;)";

// Whether `text` is the sentence said one or more times, a space between each.
bool only_the_sentence(std::string_view text) {
  if (!text.starts_with(kSentence)) return false;
  text.remove_prefix(kSentence.size());
  while (!text.empty()) {
    if (!text.starts_with(" ") || !text.substr(1).starts_with(kSentence)) return false;
    text.remove_prefix(1 + kSentence.size());
  }
  return true;
}

class DictationWindowTest : public WindowTest {
 protected:
  explicit DictationWindowTest(const std::string& folder) : WindowTest("dictation/" + folder) {}

  void SetUp() override {
    server_ = test_sound_server();
    if (!server_) GTEST_SKIP() << "needs the sound server of scripts/with-test-services.sh";
    // The program's microphone is that server's default source, whatever else the machine has.
    setenv("PULSE_SERVER", server_->c_str(), 1);
    WindowTest::SetUp();
  }

  // Until the action bar's button of that accessible name can be pressed.
  bool until_enabled(const std::string& name) {
    return page_->until(
        "const b = [...document.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') === "
        "arguments[0]"
        " || b.textContent.trim() === arguments[0]);"
        "return b !== undefined && !b.disabled;",
        json::array({name}));
  }

  // Presses the microphone, says the signal until the service has heard it, and ends with
  // "Ok"; the dialog's screenshots are 02-listening and 03-heard.
  void dictate() {
    Page& page = *page_;
    ASSERT_TRUE(until_enabled("Ditar conclusão")) << page.why();
    // In view first: WebDriver's own scrolling of a long form's inner scroller may leave the
    // click where the button was before.
    ASSERT_EQ(
        page.eval("[...document.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') === "
                  "'Ditar conclusão').scrollIntoView({block: 'center'}); return true;"),
        true);
    ASSERT_TRUE(page.click(button("Ditar conclusão"))) << page.why();
    // The dialog listens once the service is ready; nothing has been said yet.
    ASSERT_TRUE(page.find(heading("Captura de voz"))) << page.why();
    ASSERT_TRUE(
        page.until("return document.querySelector('[role=status][aria-label=\"Captura de voz em "
                   "andamento\"]') !== null;"))
        << page.why();
    EXPECT_EQ(page.eval(kCapturedSpeech), " ");
    ASSERT_TRUE(page.shot("02-listening")) << page.why();
    {
      // Spoken until the service has heard it: a loaded machine may take a while to capture.
      std::string error;
      const auto player = speak_into_test_microphone(error);
      ASSERT_TRUE(player) << error;
      bool heard = false;
      for (int wait = 0; wait < 3 && !heard; ++wait)
        heard = page.until("return (() => {" + std::string(kCapturedSpeech) + "})()?.includes(arguments[0]);",
                           json::array({kSentence}));
      ASSERT_FALSE(player->failed());
      ASSERT_TRUE(heard) << page.why();
      ASSERT_TRUE(page.shot("03-heard")) << page.why();
    }
    // "Ok" ends the dictation; the session is over when the microphone can start another.
    ASSERT_TRUE(page.click(button("Ok"))) << page.why();
    ASSERT_TRUE(page.until("return !document.querySelector('[data-testid=\"captured-speech\"]');"))
        << page.why();
    ASSERT_TRUE(until_enabled("Ditar conclusão")) << page.why();
    const json interrupted = page.eval(
        "return [...document.querySelectorAll('h2')].some((h) => ['Editor de laudo', 'Ditado interrompido']"
        ".includes(h.textContent.trim()));");
    EXPECT_EQ(interrupted, false);
  }

  std::optional<std::string> server_;
};

class PaperDictationTest : public DictationWindowTest {
 protected:
  PaperDictationTest() : DictationWindowTest("paper") {}
};

class FormDictationTest : public DictationWindowTest {
 protected:
  FormDictationTest() : DictationWindowTest("form") {}
};

TEST_F(PaperDictationTest, OnThePaperWhatIsSaidFollowsWhatWasWritten) {
  ASSERT_NO_FATAL_FAILURE(write_seeded_thyroid_report(kWritten));
  Page& page = *page_;
  ASSERT_TRUE(page.until("return (() => {" + std::string(kPaperText) + "})() === arguments[0];",
                         json::array({kWritten})))
      << page.why();
  ASSERT_TRUE(page.shot("01-written")) << page.why();

  ASSERT_NO_FATAL_FAILURE(dictate());
  // The service's document: what was written, then on a line of its own what was said.
  const json paper = page.eval(kPaperText);
  ASSERT_TRUE(paper.is_string()) << paper.dump();
  const std::string body = paper.get<std::string>();
  const std::string written = std::string(kWritten) + "\n";
  ASSERT_TRUE(body.starts_with(written)) << body;
  EXPECT_TRUE(only_the_sentence(std::string_view(body).substr(written.size()))) << body;
  ASSERT_TRUE(page.shot("04-dictated")) << page.why();
  // The dictated text is the report's: it moves on to the patient's identification.
  ASSERT_TRUE(until_enabled("Avançar")) << page.why();
}

TEST_F(FormDictationTest, InAFormReviewWhatIsSaidIsAddedToTheConclusion) {
  ASSERT_NO_FATAL_FAILURE(start_program());
  Page& page = *page_;
  ASSERT_NO_FATAL_FAILURE(sign_in_seeded(page));
  // The demo's seeded obstetric report, issued from the form, reopens for rectification.
  ASSERT_NO_FATAL_FAILURE(open_seeded_rectification());
  ASSERT_TRUE(page.find(field("Conclusão"))) << page.why();
  ASSERT_TRUE(page.shot("01-conclusion")) << page.why();

  // Every text the conclusion is given while the physician dictates.
  ASSERT_EQ(page.eval(kRecordConclusions), true);
  ASSERT_NO_FATAL_FAILURE(dictate());
  // Said once the run is over, after what the conclusion held, a space between.
  const json conclusion = page.eval("return document.getElementById('technical-conclusion')?.value ?? null;");
  ASSERT_TRUE(conclusion.is_string()) << conclusion.dump();
  const std::string text = conclusion.get<std::string>();
  const std::string before = std::string(kSeededConclusion) + " ";
  ASSERT_TRUE(text.starts_with(before)) << text;
  EXPECT_TRUE(only_the_sentence(std::string_view(text).substr(before.size()))) << text;
  // Until then the conclusion stays as it was: no moment holds the speech alone, which an
  // interrupted run would leave in place of the physician's text.
  EXPECT_EQ(page.eval("return window.__conclusions;"), json::array({text}))
      << page.eval("return window.__conclusions;");
  ASSERT_TRUE(page.shot("04-dictated")) << page.why();
}

}  // namespace
}  // namespace quillora::testing
