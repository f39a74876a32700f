#pragma once
// The account commands through the real dispatcher and AppState, against the service double
// on loopback; the credential store in memory. Every request the double did not script is
// answered 200 with a small object whose keys came out of order.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "account/account_commands.hpp"
#include "app/app_state.hpp"
#include "commands/dispatcher.hpp"
#include "support/dispatch.hpp"
#include "support/service_fixture.hpp"

namespace quillora::testing {

inline constexpr const char* kUnscriptedReply = R"({"z":1,"a":{"y":true,"b":null}})";
inline constexpr const char* kUnscriptedAnswer = R"({"a":{"b":null,"y":true},"z":1})";

class AccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<fake::Server>();
    server_->fallback([](const fake::Request&) { return fake::Reply::json(200, kUnscriptedReply); });
    auto state = AppState::create(server_->base_url(), store_, fast_settings());
    ASSERT_TRUE(state.ok()) << state.error().message;
    state_ = std::move(state).value();
    dispatcher_ = std::make_unique<Dispatcher>(pool_);
    register_account_commands(*dispatcher_, {*state_->api, state_->staged_logos, state_->dialogs});
  }
  void TearDown() override { pool_.wait_idle(); }

  void sign_in(const std::string& access = "access-1", const std::string& refresh = "refresh-1") {
    store_->set_token(refresh);
    api().begin_session(access);
  }
  // The next refresh hands out this pair.
  void refresh_gives(const std::string& access, const std::string& refresh) {
    server_->on("POST", "/auth/refresh", [access, refresh](const fake::Request&) {
      return fake::Reply::json(200, session_reply(access, refresh));
    });
  }

  Answer call(const std::string& name, std::string_view args = "{}") {
    return testing::call(*dispatcher_, name, args);
  }
  // The one request a command sent; fails the test when it sent none or several.
  fake::Request sent() {
    const auto all = server_->requests();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? fake::Request{} : all.back();
  }
  bool nothing_sent() { return server_->requests().empty(); }

  ApiClient& api() { return *state_->api; }

  std::shared_ptr<MemoryStore> store_ = std::make_shared<MemoryStore>();
  std::unique_ptr<fake::Server> server_;
  std::unique_ptr<AppState> state_;
  TaskPool pool_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

// The bridge's argument refusal as the page receives it: a JSON string.
inline std::string bridge_text(const std::string& text) { return nlohmann::json(text).dump(); }

inline std::string error_code(const Answer& answer) {
  const auto value = nlohmann::json::parse(answer.json, nullptr, false);
  return value.is_object() && value.contains("code") ? value["code"].get<std::string>() : "";
}

// What a request carried: its body, or nothing when it had none and claimed no type.
struct Carried {
  std::string method, target;
  std::optional<std::string> json_body;
};
inline Carried carried(const fake::Request& r) {
  const std::string* type = r.header("content-type");
  if (!type) {
    EXPECT_TRUE(r.body.empty()) << r.target << " sent a body without a type";
    return {r.method, r.target, std::nullopt};
  }
  EXPECT_EQ(*type, "application/json") << r.target;
  return {r.method, r.target, r.body};
}

}  // namespace quillora::testing
