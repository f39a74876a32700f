// Leaving a written report while "Conferir laudo" is still being checked, in the real window
// against the demo service whose check is held back 8 s: "Voltar" brings the paper back and
// nothing is issued until the physician asks again, and then once; a sign-out (whose answer is
// held back longer still) issues nothing. What the demo charged is read from the account's
// balance. Screenshots go to <build>/host/tests/e2e/screenshots/leaving-check/.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/window_fixture.hpp"

namespace quillora::testing {
namespace {

using nlohmann::json;

constexpr long kReportPriceCents = 1490;

class LeavingCheckWindowTest : public WindowTest {
 protected:
  LeavingCheckWindowTest() : WindowTest("leaving-check") {
    // Longer than the check, so that a review left going on would emit before the session ends.
    service_arguments_ = {"--hold", "POST", "/validate-report", "8000",
                          "--hold", "POST", "/auth/logout",     "10000"};
  }

  // Signed in, a new thyroid report for the clinic written on the paper, its patient step typed,
  // and "Conferir laudo" clicked: the service's check is out.
  void check_written_report() {
    ASSERT_NO_FATAL_FAILURE(
        write_seeded_thyroid_report("Tireoide de dimensões normais, parênquima homogêneo."));
    Page& page = *page_;
    ASSERT_TRUE(until_enabled("Avançar")) << page.why();
    balance_before_ = service_balance();
    reports_before_ = reports();
    ASSERT_TRUE(balance_before_.has_value());
    ASSERT_TRUE(reports_before_.has_value());
    ASSERT_TRUE(page.click(button("Avançar"))) << page.why();
    ASSERT_TRUE(page.find(heading("Identificação da paciente"))) << page.why();
    ASSERT_TRUE(page.type(field("Nome"), "Joana Prado Lima")) << page.why();
    ASSERT_TRUE(page.type(field("Nascimento"), "12031988")) << page.why();
    ASSERT_TRUE(page.click(button("Conferir laudo"))) << page.why();
    ASSERT_TRUE(page.find(button("Conferindo…"))) << page.why();
  }

  // How many reports the account's history holds.
  std::optional<std::size_t> reports() {
    const auto listed = service_get("me/reports");
    if (!listed) return std::nullopt;
    if (!(*listed)["reports"].is_array()) return std::nullopt;
    return (*listed)["reports"].size();
  }

  std::optional<long> balance_before_;
  std::optional<std::size_t> reports_before_;
};

TEST_F(LeavingCheckWindowTest, VoltarDuringTheCheckIssuesNothingUntilAskedAgainThenOnce) {
  ASSERT_NO_FATAL_FAILURE(check_written_report());
  Page& page = *page_;
  ASSERT_TRUE(page.click(button("Voltar"))) << page.why();
  ASSERT_TRUE(page.find({"textbox", "Laudo"})) << page.why();
  // Once the check held back has answered, the paper is the physician's again: nothing issued.
  ASSERT_TRUE(until_enabled("Avançar")) << page.why();
  ASSERT_TRUE(page.shot("01-paper-after-voltar")) << page.why();
  EXPECT_FALSE(page.eval("return document.body.innerText.includes('Gerando');").get<bool>());
  EXPECT_EQ(service_balance(), balance_before_);
  EXPECT_EQ(reports(), reports_before_);

  // Asked again, it is checked and issued, and charged once.
  ASSERT_TRUE(page.click(button("Avançar"))) << page.why();
  ASSERT_TRUE(page.find(heading("Conferir documento"))) << page.why();
  ASSERT_TRUE(page.shot("02-issued-when-asked")) << page.why();
  EXPECT_EQ(service_balance(), *balance_before_ - kReportPriceCents);
  EXPECT_EQ(reports(), *reports_before_ + 1);
}

TEST_F(LeavingCheckWindowTest, ASignOutDuringTheCheckIssuesNothing) {
  ASSERT_NO_FATAL_FAILURE(check_written_report());
  Page& page = *page_;
  // Well within the check held back: the review, hidden behind the profile, still waits for it.
  // The sign-in screen comes once the logout held back answers, well after the check did.
  ASSERT_NO_FATAL_FAILURE(sign_out());
  ASSERT_TRUE(page.shot("03-signed-out")) << page.why();
  EXPECT_EQ(service_balance(), balance_before_);
  EXPECT_EQ(reports(), reports_before_);
}

}  // namespace
}  // namespace quillora::testing
