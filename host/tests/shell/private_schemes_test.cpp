// The private schemes as a back end hands them their requests: which scheme serves what, what
// a finished request carries, and the bridge's rule that every command call is finished once,
// on the main loop.
#include <gtest/gtest.h>

#include <thread>

#include "shell/assets/asset_set.hpp"
#include "shell/bridge/command_router.hpp"
#include "shell/bridge/page_script.hpp"
#include "shell/bridge/pending_answer.hpp"
#include "shell/schemes/private_schemes.hpp"
#include "shell_rules_support.hpp"

#include "dispatch_fixture.hpp"

namespace quillora::shell_tests {
namespace {

using shell::SchemeRequest;

// Drives the private schemes with fake requests and a loop that runs only when a test says so,
// which makes it visible what is finished at once and what is posted. A request goes through serve
// to the scheme's handler, and its outcome is read from a RequestRecord that outlives the request.
// Command calls pass the gate and the router and are finished on the loop, while refusals by the
// gate, pages and reports are finished directly. The fixture's view_ stands for the page that
// channel items are delivered to.
class NoWindow final : public shell::WindowStateSource {
 public:
  shell::WindowSnapshot snapshot() override { return {}; }
};

// Keeps each delivery as the channel id, a space and the item, so one comparison covers both
// values and their order.
class RecordingView final : public shell::PageView {
 public:
  void deliver_channel_item(std::uint64_t id, const std::string& item) override {
    items.push_back(std::to_string(id) + " " + item);
  }
  std::vector<std::string> items;
};

class PrivateSchemesTest : public CommandDispatchTest {
 protected:
  // The order matters: the base class sets up the dispatcher and the state, and then each object
  // is built from the one before it, router, command requests, schemes.
  void SetUp() override {
    CommandDispatchTest::SetUp();
    router_ = std::make_unique<shell::CommandRouter>(*dispatcher_, window_);
    // The page is passed as a function rather than a pointer, so a test can change view_ later and
    // the change is seen at the next lookup.
    ipc_ = std::make_unique<shell::IpcRequests>(loop_, shell::IpcGate({"quillora://localhost"}, token_),
                                                *router_, [this]() -> shell::PageView* { return view_; });
    schemes_ = std::make_unique<shell::PrivateSchemes>(shell::app_assets(), state_->pdf_store, *ipc_);
  }

  // A command call as the page interface makes it.
  std::unique_ptr<FakeRequest> call(std::shared_ptr<RequestRecord> record, std::string command,
                                    std::string body = "{}") {
    // Starts as a call the gate accepts; the tests for refusals then spoil a single property of
    // it.
    auto request = std::make_unique<FakeRequest>(std::move(record));
    request->method_ = "POST";
    request->path_ = "/" + command;
    // The token must stay the second header, because the case with another token overwrites it by
    // position.
    request->headers_ = {{"Origin", "quillora://localhost"},
                         {std::string(shell::kBridgeTokenHeader), token_},
                         {"Content-Type", "application/json"}};
    request->body_ = std::move(body);
    return request;
  }

  void serve(std::string_view scheme, std::unique_ptr<FakeRequest> request) {
    schemes_->serve(scheme, std::move(request));
  }

  const std::string token_ = shell::new_bridge_token();
  // Declared before the objects built on it. Members are destroyed in reverse order, so the
  // schemes, the command requests and the router go first, while the loop and the window still
  // exist.
  ManualLoop loop_;
  NoWindow window_;
  // Null means that there is no page, which is how each test starts.
  RecordingView* view_ = nullptr;
  std::unique_ptr<shell::CommandRouter> router_;
  std::unique_ptr<shell::IpcRequests> ipc_;
  std::unique_ptr<shell::PrivateSchemes> schemes_;
};

TEST_F(PrivateSchemesTest, ACommandCallIsFinishedOnTheLoopWithItsAnswerAndTheCallersOrigin) {
  auto record = std::make_shared<RequestRecord>();
  serve("ipc", call(record, "runtime_info"));
  // Answered at once, yet finished only when the loop runs it.
  EXPECT_TRUE(record->finishes.empty());
  EXPECT_FALSE(record->released);
  loop_.run();
  ASSERT_EQ(record->finishes.size(), 1u);
  EXPECT_EQ(record->finishes[0].status, 200);
  EXPECT_NE(record->body_text().find("\"version\""), std::string::npos) << record->body_text();
  EXPECT_EQ(record->header("Content-Type"), "application/json");
  EXPECT_EQ(record->header("Cache-Control"), "no-store");
  EXPECT_EQ(record->header("Access-Control-Allow-Origin"), "quillora://localhost");
  EXPECT_TRUE(record->released);
}

// Each case changes one thing in a good call. The wrong token and the foreign view are stopped by
// the gate with 403; the other three get past it and come back through the loop with 400.
TEST_F(PrivateSchemesTest, BadCallsAreRefusedOnceWithTheBridgesTexts) {
  struct Case {
    std::string name;
    std::function<void(FakeRequest&)> change;
    std::uint16_t status;
    std::string body;
    bool at_once;  // refused by the gate, before anything is read or posted
  };
  const std::vector<Case> cases = {
      {"another token", [](FakeRequest& r) { r.headers_[1].second = shell::new_bridge_token(); }, 403,
       text_json("forbidden"), true},
      {"another web view", [](FakeRequest& r) { r.from_main_view_ = false; }, 403, text_json("forbidden"),
       true},
      {"unknown command", [](FakeRequest& r) { r.path_ = "/no_such_command"; }, 400,
       text_json(shell::not_found_text("no_such_command")), false},
      {"arguments not JSON", [](FakeRequest& r) { r.body_ = "{nope"; }, 400,
       text_json("the arguments of command `runtime_info` are not JSON"), false},
      {"arguments unreadable", [](FakeRequest& r) { r.body_.reset(); }, 400,
       text_json("the arguments of command `runtime_info` could not be read"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = std::make_shared<RequestRecord>();
    auto request = call(record, "runtime_info");
    c.change(*request);
    serve("ipc", std::move(request));
    // Looking before the loop runs separates the two ways: a refusal by the gate is already there,
    // the others are still waiting. The check after the run then proves that nothing is finished
    // twice.
    EXPECT_EQ(record->finishes.size(), c.at_once ? 1u : 0u);
    loop_.run();
    ASSERT_EQ(record->finishes.size(), 1u);
    EXPECT_EQ(record->finishes[0].status, c.status);
    EXPECT_EQ(record->body_text(), c.body);
    EXPECT_EQ(record->header("Content-Type"), "application/json");
    EXPECT_TRUE(record->released);
  }
}

TEST_F(PrivateSchemesTest, AnAnswerFromAnyThreadFinishesOnceAndAnUnansweredCallFailsRatherThanHang) {
  auto answered = std::make_shared<RequestRecord>();
  {
    // The inner scope drops the test's own reference after the thread has ended, so the pending
    // answer is already destroyed when the checks below run and the result must be waiting on the
    // loop.
    auto pending = std::make_shared<shell::PendingAnswer>(loop_, std::make_shared<FakeRequest>(answered), "");
    std::thread task([pending] {
      pending->answer(true, "1");
      // The first answer wins: this one must change neither the status nor the body, and must not
      // cause a second finish.
      pending->answer(false, "\"too late\"");
    });
    task.join();
  }
  // The engine's request is neither finished nor let go off the loop.
  EXPECT_TRUE(answered->finishes.empty());
  EXPECT_FALSE(answered->released);

  auto forgotten = std::make_shared<RequestRecord>();
  std::thread([&] {
    // A temporary that is destroyed at the end of this statement, on the other thread, without
    // having been answered. Its destruction has to post the failure, or the page would wait for
    // ever.
    shell::PendingAnswer(loop_, std::make_shared<FakeRequest>(forgotten), "quillora://localhost");
  }).join();
  loop_.run();

  ASSERT_EQ(answered->finishes.size(), 1u);
  EXPECT_EQ(answered->finishes[0].status, 200);
  EXPECT_EQ(answered->body_text(), "1");
  EXPECT_EQ(answered->header("Access-Control-Allow-Origin"), std::nullopt);
  ASSERT_EQ(forgotten->finishes.size(), 1u);
  EXPECT_EQ(forgotten->finishes[0].status, 400);
  EXPECT_EQ(forgotten->body_text(), text_json("the command ended without an answer"));
  EXPECT_TRUE(answered->released);
  EXPECT_TRUE(forgotten->released);
}

TEST_F(PrivateSchemesTest, ChannelItemsReachThePageAfterWhatWasPostedBeforeThemWhileThereIsOne) {
  RecordingView view;
  auto record = std::make_shared<RequestRecord>();
  serve("ipc", call(record, "runtime_info"));
  // The item is handed over while view_ is still null and arrives all the same, because the page
  // is looked up when the loop runs the posted work and not at the time of delivery.
  ipc_->channels()->deliver(7, "{\"kind\":\"partial\"}");
  view_ = &view;
  loop_.run();
  ASSERT_EQ(record->finishes.size(), 1u);
  EXPECT_EQ(view.items, (std::vector<std::string>{"7 {\"kind\":\"partial\"}"}));
  // The window closed: the item goes nowhere.
  ipc_->channels()->deliver(8, "{}");
  // The reverse case: a page existed when the item was handed over but is gone when the loop runs,
  // so the item is dropped and the count stays at 1.
  view_ = nullptr;
  loop_.run();
  EXPECT_EQ(view.items.size(), 1u);
}

// The loop is never run in this test, so a response that was posted instead of given directly
// would leave finishes empty.
TEST_F(PrivateSchemesTest, PagesAndReportsAreServedAtOnceWithTheirHeaders) {
  // The start page, from an empty path as from "/".
  for (const std::string path : {"", "/"}) {
    SCOPED_TRACE("path \"" + path + "\"");
    auto record = std::make_shared<RequestRecord>();
    auto request = std::make_unique<FakeRequest>(record);
    request->path_ = path;
    serve("quillora", std::move(request));
    ASSERT_EQ(record->finishes.size(), 1u);
    EXPECT_EQ(record->finishes[0].status, 200);
    EXPECT_EQ(record->header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_TRUE(record->header("Content-Security-Policy").has_value());
    EXPECT_NE(record->body_text().find("<html"), std::string::npos);
  }

  // A report the store does not hold, from the main view; any report, from another view.
  struct Case {
    std::string name;
    bool from_main_view;
    std::uint16_t status;
  };
  // Both cases ask for the same report, which the store does not hold. The other view gets 403 and
  // not 404, so it does not learn whether a report exists.
  for (const auto& c : {Case{"main view", true, 404}, Case{"another view", false, 403}}) {
    SCOPED_TRACE(c.name);
    auto record = std::make_shared<RequestRecord>();
    auto request = std::make_unique<FakeRequest>(record);
    request->method_ = "";  // the engine gave none: a GET
    request->uri_ = "quillora-pdf://localhost/3f2504e0-4f89-41d3-9a0c-0305e82c3301";
    request->headers_ = {{"Origin", "quillora://localhost"}};
    request->from_main_view_ = c.from_main_view;
    serve("quillora-pdf", std::move(request));
    ASSERT_EQ(record->finishes.size(), 1u);
    EXPECT_EQ(record->finishes[0].status, c.status);
  }
  EXPECT_TRUE(loop_.wakes == 0) << "pages and reports never wait for the loop";
}

}  // namespace
}  // namespace quillora::shell_tests
