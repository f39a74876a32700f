// The web process that runs the window's page ended under a written review, in the real window
// against the demo service whose check and emission are held back 5 s: while typing (killed),
// during "Conferindo…" (aborted) and during "Gerando…" (killed). Each time the page is loaded
// again in the same window, signed in, says why, and shows the review where it stood; what it
// shows is read from the accessibility tree, as a screen reader reads it, since WebKit's
// WebDriver session ends with the web process. The check that was out charges nothing; the
// emission that was out is charged once at most, and the page says its outcome is unknown.
// Screenshots go to <build>/host/tests/e2e/screenshots/web-process-reload/.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "e2e/accessible_tree.hpp"
#include "e2e/file_dialog_answers.hpp"
#include "e2e/window_fixture.hpp"
#include "support/file_bytes.hpp"
#include "support/process_confinement.hpp"
#include "support/process_tree.hpp"

namespace quillora::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long kReportPriceCents = 1490;
constexpr const char* kWritten = "Tireoide de dimensões normais, parênquima homogêneo.";
constexpr const char* kNotice =
    "terminou inesperadamente. A janela foi carregada de novo, com a sua sessão. "
    "O laudo aberto foi restaurado como estava.";
constexpr const char* kUnknownOutcome = "o laudo pode já ter sido emitido e cobrado";

class WebProcessReloadWindowTest : public WindowTest {
 protected:
  WebProcessReloadWindowTest() : WindowTest("web-process-reload") {
    service_arguments_ = {"--hold", "POST", "/validate-report", "5000",
                          "--hold", "POST", "/generate-report", "5000"};
  }

  void SetUp() override {
    WindowTest::SetUp();
    std::string why;
    tree_ = AccessibleTree::connect(why);
    ASSERT_TRUE(tree_) << why;
  }

  // WebDriver's session ended with the web process, so it closes no program: this one is
  // ended here, by its pid, before the next test reads the accessibility tree.
  void TearDown() override {
    std::error_code ignored;
    if (std::filesystem::exists(fixture_.path() / "pid", ignored)) {
      const pid_t program = std::stoi(read_file(fixture_.path() / "pid"));
      if (program > 0 && kill(program, SIGTERM) == 0) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (kill(program, 0) == 0 && Clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    WindowTest::TearDown();
  }

  pid_t web_process() {
    const pid_t program = std::stoi(read_file(fixture_.path() / "pid"));
    const auto web = named_in_tree(program, "WebKitWebProces");
    return web.empty() ? 0 : web.front();
  }

  // The program signed in, a thyroid report for the demo's clinic written on its paper.
  void write_report() {
    ASSERT_NO_FATAL_FAILURE(start_program({fixture_.argument()}));
    Page& page = *page_;
    ASSERT_NO_FATAL_FAILURE(sign_in_seeded(page));
    balance_ = service_balance();
    ASSERT_TRUE(balance_);
    ASSERT_NO_FATAL_FAILURE(open_from_menu("Novo laudo"));
    ASSERT_TRUE(page.click(button("Tireoide"))) << page.why();
    ASSERT_TRUE(page.click(button("Clínica Quillora Demonstração"))) << page.why();
    ASSERT_TRUE(page.type({"textbox", "Laudo"}, kWritten)) << page.why();
  }

  // Then its patient step typed and "Conferir laudo" pressed: the check is out.
  void check_report() {
    ASSERT_NO_FATAL_FAILURE(write_report());
    Page& page = *page_;
    ASSERT_TRUE(until_enabled("Avançar")) << page.why();
    ASSERT_TRUE(page.click(button("Avançar"))) << page.why();
    ASSERT_TRUE(page.type(field("Nome"), "Joana Prado Lima")) << page.why();
    ASSERT_TRUE(page.type(field("Nascimento"), "12031988")) << page.why();
    ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
    ASSERT_TRUE(page.find(button("Conferindo…"))) << page.why();
  }

  // Ends the page's web process with `signal`, then reads the page loaded again once it says
  // why (the time from the signal to the notice goes to the test's output).
  std::vector<AccessibleNode> end_web_process(int signal, const std::string& moment) {
    const pid_t web = web_process();
    EXPECT_NE(web, 0);
    if (web == 0) return {};
    // The copy is written in the pause after a change.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto sent = Clock::now();
    EXPECT_EQ(kill(web, signal), 0);
    while (Clock::now() - sent < std::chrono::seconds(40)) {
      const auto nodes = tree_->page(1);
      for (const auto& node : nodes) {
        if (node.text.find(kNotice) != std::string::npos || node.name.find(kNotice) != std::string::npos) {
          std::printf("[ figure   ] %s: the notice read %.2f s after signal %d\n", moment.c_str(),
                      std::chrono::duration<double>(Clock::now() - sent).count(), signal);
          EXPECT_NE(web_process(), web);
          return nodes;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << moment << ": the page loaded again never said why";
    return {};
  }

  static bool in(const std::vector<AccessibleNode>& nodes, const std::string& role, const std::string& text) {
    for (const auto& node : nodes) {
      if ((role.empty() || node.role == role) &&
          (node.text.find(text) != std::string::npos || node.name.find(text) != std::string::npos))
        return true;
    }
    return false;
  }

  // Until the page loaded again shows it (the review's screen loads on its own after the shell).
  bool shows(const std::string& role, const std::string& text) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      if (in(tree_->page(1), role, text)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (const auto& node : tree_->page(1)) {
      if (!node.name.empty() || !node.text.empty())
        std::printf("  shown: %s \"%s\" %s\n", node.role.c_str(), node.name.c_str(),
                    node.text.substr(0, 80).c_str());
    }
    return false;
  }

  FixtureFolder fixture_{"web-process-reload"};
  std::unique_ptr<AccessibleTree> tree_;
  std::optional<long> balance_;
};

TEST_F(WebProcessReloadWindowTest, KilledWhileTypingTheReportComesBackWithItsText) {
  ASSERT_NO_FATAL_FAILURE(write_report());
  ASSERT_FALSE(end_web_process(SIGKILL, "typing").empty());
  EXPECT_TRUE(shows("", kWritten)) << "the typed report is not back";
  EXPECT_TRUE(shows("push button", "Avançar"));
}

TEST_F(WebProcessReloadWindowTest, EndedDuringTheCheckComesBackOnThePatientStepAndChargesNothing) {
  ASSERT_NO_FATAL_FAILURE(check_report());
  ASSERT_FALSE(end_web_process(SIGABRT, "Conferindo").empty());
  EXPECT_TRUE(shows("push button", "Conferir laudo"));
  EXPECT_FALSE(in(tree_->page(1), "push button", "Conferindo"));
  EXPECT_TRUE(shows("", "Joana Prado Lima")) << "the patient's name is not back";
  // Past the check held back: nothing was issued or charged for it.
  std::this_thread::sleep_for(std::chrono::seconds(6));
  EXPECT_EQ(service_balance(), balance_);
}

TEST_F(WebProcessReloadWindowTest, KilledDuringTheEmissionIsOfUnknownOutcomeAndChargedOnce) {
  ASSERT_NO_FATAL_FAILURE(check_report());
  Page& page = *page_;
  ASSERT_TRUE(page.until("return document.body.innerText.includes('Gerando');")) << page.why();
  ASSERT_FALSE(end_web_process(SIGKILL, "Gerando").empty());
  EXPECT_TRUE(shows("", kUnknownOutcome)) << "no word of the unknown outcome";
  EXPECT_TRUE(shows("push button", "Gerar PDF"));
  // Past the emission held back: charged once if it reached the service before the page ended,
  // else not at all; never twice.
  std::this_thread::sleep_for(std::chrono::seconds(6));
  const auto after = service_balance();
  ASSERT_TRUE(after);
  EXPECT_TRUE(*after == *balance_ || *after == *balance_ - kReportPriceCents)
      << *balance_ << " then " << *after;
}

}  // namespace
}  // namespace quillora::testing
