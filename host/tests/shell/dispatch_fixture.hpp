/*
 * Lets a test call a command by name and receive its answer as a plain value. The JSON text is
 * parsed into arguments, handed to the dispatcher, and the test thread blocks on a promise that
 * the reply callback fulfils, whether the command ran on this thread or on the pool. Set-up
 * creates the state before registering commands against it, and tear-down drains the pool before
 * both are destroyed.
 */
#pragma once
// The real dispatcher with every registered command over a real AppState (its credential
// store in memory), called in-process with JSON arguments as the bridge would.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "app/app_state.hpp"
#include "app/register_all.hpp"
#include "support/memory_store.hpp"

namespace quillora::shell_tests {

struct CallAnswer {
  bool handled = false;
  bool at_once = false;  // answered before invoke returned, on the calling thread
  bool ok = false;
  std::string text;  // JSON text of the value or of the refusal
};

// Arguments as the bridge builds them from the page's JSON.
inline CommandArgs command_args(const std::string& name, std::string_view json_args,
                                std::shared_ptr<ChannelSink> channels = nullptr) {
  auto document = std::make_shared<json::Document>();
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(json::parse(json_args, *document)) << json_args;
  return CommandArgs(name, std::move(document), std::move(channels));
}

class CommandDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = AppState::create("http://127.0.0.1:9/", std::make_shared<testing::MemoryStore>());
    ASSERT_TRUE(created.ok()) << created.error().message;
    state_ = std::move(created).value();
    dispatcher_ = std::make_unique<Dispatcher>(pool_);
    register_all_commands(*dispatcher_, *state_);
  }
  void TearDown() override { pool_.wait_idle(); }

  static CommandArgs args_of(const std::string& name, std::string_view json_args) {
    return command_args(name, json_args);
  }

  CallAnswer call(const std::string& name, std::string_view json_args = "{}", Caller caller = {}) {
    return call_with(name, args_of(name, json_args), std::move(caller));
  }

  CallAnswer call_with(const std::string& name, CommandArgs args, Caller caller = {}) {
    // Shared ownership, because the callback may still be finishing on a pool thread when the
    // waiting test wakes and returns.
    auto promise = std::make_shared<std::promise<CallAnswer>>();
    auto answered = std::make_shared<std::atomic<bool>>(false);
    const auto caller_thread = std::this_thread::get_id();
    auto returned = std::make_shared<std::atomic<bool>>(false);
    CallAnswer answer;
    answer.handled =
        dispatcher_->invoke(name, std::move(args), std::move(caller),
                            [promise, answered, returned, caller_thread](bool ok, std::string text) {
                              EXPECT_FALSE(answered->exchange(true)) << "answered twice";
                              CallAnswer a;
                              // Both tests are needed: a pool task can answer before invoke
                              // returns, so the flag alone would count it as answered at once.
                              a.at_once = !*returned && std::this_thread::get_id() == caller_thread;
                              a.ok = ok;
                              a.text = std::move(text);
                              promise->set_value(std::move(a));
                            });
    *returned = true;
    // An unhandled name may never fulfil the promise, so waiting for it could block for ever.
    if (!answer.handled) return answer;
    CallAnswer result = promise->get_future().get();
    result.handled = true;
    return result;
  }

  // Declared first, so destroyed last, after the dispatcher and the state.
  TaskPool pool_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

inline std::string text_json(std::string_view text) { return json::write(nlohmann::json(std::string(text))); }

}  // namespace quillora::shell_tests
