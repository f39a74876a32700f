#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/dispatch_fixture.hpp"
#include "shell/window/web_process_restarts.hpp"
#include "support/answer_shape.hpp"

namespace quillora::shell_tests {
namespace {

class PageCopyTest : public CommandDispatchTest {
 protected:
  CallAnswer keep(const std::string& copy) {
    return call("keep_page_copy", nlohmann::json{{"copy", copy}}.dump());
  }
  nlohmann::json read() {
    const CallAnswer answer = call("page_copy");
    EXPECT_TRUE(answer.ok && answer.at_once) << answer.text;
    const auto copy = nlohmann::json::parse(answer.text);
    EXPECT_EQ(test_support::answer_breaks("page_copy", copy), std::vector<std::string>{});
    return copy;
  }
};

TEST_F(PageCopyTest, TheCopyOfTheSessionIsHandedBackUntilDroppedAndTheNewestWins) {
  state_->api->begin_session("access-1");
  EXPECT_EQ(read(), (nlohmann::json{{"restart", nullptr}, {"copy", nullptr}}));
  for (const std::string copy :
       {R"({"route":"newReport","review":{"text":"Fígado"}})", R"({"route":"home"})"}) {
    const CallAnswer kept = keep(copy);
    EXPECT_TRUE(kept.ok && kept.at_once) << kept.text;
    EXPECT_EQ(read()["copy"], copy);
  }
  // Read again: a page that dies before keeping anything still finds it.
  EXPECT_EQ(read()["copy"], R"({"route":"home"})");
  // The review ended: the page drops it.
  EXPECT_TRUE(call("keep_page_copy", R"({"copy":null})").ok);
  EXPECT_FALSE(state_->page_keep.holds_copy());
  EXPECT_TRUE(read()["copy"].is_null());
}

TEST_F(PageCopyTest, ACopyBelongsToItsSessionOnly) {
  // Signed out: nothing is kept.
  EXPECT_TRUE(keep("{}").ok);
  EXPECT_FALSE(state_->page_keep.holds_copy());
  state_->api->begin_session("access-1");
  EXPECT_TRUE(keep(R"({"review":1})").ok);
  // The session ended (sign-out, a refused session) and another began: the copy is gone, and
  // with it any trace of the first physician's review.
  state_->api->forget_access_token();
  state_->api->begin_session("access-2");
  EXPECT_TRUE(read()["copy"].is_null());
  EXPECT_FALSE(state_->page_keep.holds_copy());
  // Signed out with a copy kept: the first look drops it.
  EXPECT_TRUE(keep(R"({"review":2})").ok);
  state_->api->forget_access_token();
  EXPECT_TRUE(read()["copy"].is_null());
  EXPECT_FALSE(state_->page_keep.holds_copy());
}

TEST_F(PageCopyTest, ACopyPastTheBoundIsRefusedInPortugueseAndTheOneBeforeStays) {
  state_->api->begin_session("access-1");
  ASSERT_TRUE(keep("antes").ok);
  const CallAnswer refused = keep(std::string(PageKeep::kCopyLimit + 1, 'x'));
  EXPECT_FALSE(refused.ok);
  const auto error = nlohmann::json::parse(refused.text);
  EXPECT_EQ(error["code"], "invalid_request");
  EXPECT_NE(error["message"].get<std::string>().find("limite"), std::string::npos);
  EXPECT_EQ(read()["copy"], "antes");
  EXPECT_TRUE(keep(std::string(PageKeep::kCopyLimit, 'x')).ok);
  // Not a text: the bridge's argument text, and nothing changes.
  EXPECT_FALSE(call("keep_page_copy", R"({"copy":{"route":"home"}})").ok);
  EXPECT_EQ(read()["copy"].get<std::string>().size(), PageKeep::kCopyLimit);
}

class RecordedPage final : public shell::ReloadablePage {
 public:
  int loads = 0;
  std::vector<std::string> lost;
  void load_page_again() override { ++loads; }
  void show_page_lost(std::string_view message) override { lost.emplace_back(message); }
};

TEST_F(PageCopyTest, TheNewPageLearnsOnceWhyItWasLoadedAgain) {
  using shell::WebProcessEnd;
  shell::WebProcessRestarts restarts(state_->page_keep);
  RecordedPage page;
  const auto start = shell::WebProcessRestarts::Clock::now();
  for (const auto& [end, code] : {std::pair{WebProcessEnd::crashed, "web_process_crashed"},
                                  std::pair{WebProcessEnd::memory_limit, "web_process_memory"}}) {
    restarts.ended(end, page, start);
    EXPECT_EQ(read()["restart"], code);
    EXPECT_TRUE(read()["restart"].is_null());
  }
  EXPECT_EQ(page.loads, 2);
}

TEST_F(PageCopyTest, AWebProcessThatKeepsEndingStopsTheReloadsWithAMessageAndDropsTheCopy) {
  using shell::WebProcessEnd;
  using std::chrono::seconds;
  state_->api->begin_session("access-1");
  ASSERT_TRUE(keep(R"({"review":1})").ok);
  shell::WebProcessRestarts restarts(state_->page_keep);
  RecordedPage page;
  const auto start = shell::WebProcessRestarts::Clock::now();
  // Ends spread wider than the span reload every time.
  for (int i = 0; i < 6; ++i) restarts.ended(WebProcessEnd::crashed, page, start + i * seconds(50));
  EXPECT_EQ(page.loads, 6);
  EXPECT_TRUE(page.lost.empty());
  // Four within the span: three reloads, then the message, and nothing after it.
  const auto later = start + seconds(1000);
  for (int i = 0; i < 6; ++i) restarts.ended(WebProcessEnd::memory_limit, page, later + i * seconds(1));
  EXPECT_EQ(page.loads, 9);
  ASSERT_EQ(page.lost.size(), 1u);
  EXPECT_NE(page.lost[0].find("limite de memória"), std::string::npos);
  EXPECT_NE(page.lost[0].find("Feche o Quillora"), std::string::npos);
  EXPECT_FALSE(state_->page_keep.holds_copy());
}

}  // namespace
}  // namespace quillora::shell_tests
