#pragma once
// The workflow commands through the real dispatcher, against the service double on loopback,
// with a signed-in session and the real staged-file store and PdfStore of AppState.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "commands/dispatcher.hpp"
#include "support/dispatch.hpp"
#include "support/service_fixture.hpp"
#include "workflow/workflow_commands.hpp"

namespace quillora::testing {

// Loopback with room to spare: these tests move files of up to 12 MiB, and a busy machine can
// pause a transfer for longer than the one-second read limit of the short settings. No test
// here waits for a limit to run out.
inline http::Settings workflow_settings() {
  http::Settings s = fast_settings();
  s.read_timeout = http::Milliseconds(15'000);
  s.total_timeout = http::Milliseconds(60'000);
  return s;
}

class WorkflowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<fake::Server>();
    auto state = AppState::create(server_->base_url(), store_, workflow_settings());
    ASSERT_TRUE(state.ok()) << state.error().message;
    state_ = std::move(state).value();
    dispatcher_ = std::make_unique<Dispatcher>(pool_);
    register_workflow_commands(*dispatcher_, {*state_->api, state_->staged_files, state_->pdf_store});
    sign_in();
  }
  void TearDown() override { pool_.wait_idle(); }

  void sign_in(const std::string& access = "access-1", const std::string& refresh = "refresh-1") {
    store_->set_token(refresh);
    state_->api->begin_session(access);
  }

  Answer call(const std::string& name, std::string_view args = "{}") {
    return testing::call(*dispatcher_, name, args);
  }

  // Staged files as the pick leaves them; their ids in the order given.
  std::vector<Uuid> stage(const std::vector<StagedFile>& files) {
    std::vector<Uuid> ids;
    std::vector<std::pair<Uuid, StagedFile>> entries;
    for (const auto& file : files) {
      ids.push_back(Uuid::random_v4());
      entries.emplace_back(ids.back(), file);
    }
    state_->staged_files.insert_all(std::move(entries));
    return ids;
  }
  static StagedFile jpeg(std::string name, std::size_t size = 64) {
    std::string bytes = "\xFF\xD8\xFF\xE0" + std::string(size > 4 ? size - 4 : 0, 'j');
    return {std::move(bytes), std::move(name), "image/jpeg"};
  }
  static StagedFile pdf(std::string name) {
    return {"%PDF-1.7\n%%EOF\n", std::move(name), "application/pdf"};
  }

  // Every request that reached the double, the token refreshes left out.
  std::vector<fake::Request> sent() const {
    std::vector<fake::Request> out;
    for (auto& r : server_->requests()) {
      if (r.path != "/auth/refresh") out.push_back(std::move(r));
    }
    return out;
  }

  void answer_json(const std::string& method, const std::string& path, std::string body, int status = 200) {
    server_->on(method, path, [body = std::move(body), status](const fake::Request&) {
      return fake::Reply::json(status, body);
    });
  }
  // The first request gets a 401; the refresh issues "access-2"; the resend gets `body`.
  void answer_after_refresh(const std::string& method, const std::string& path, std::string body) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    server_->on(method, path, [calls, body = std::move(body)](const fake::Request&) {
      if (calls->fetch_add(1) == 0) return fake::Reply::json(401, R"({"error":"unauthorized"})");
      return fake::Reply::json(200, body);
    });
    server_->on("POST", "/auth/refresh", [](const fake::Request&) {
      return fake::Reply::json(200, session_reply("access-2", "refresh-2"));
    });
  }

  std::shared_ptr<MemoryStore> store_ = std::make_shared<MemoryStore>();
  std::unique_ptr<fake::Server> server_;
  std::unique_ptr<AppState> state_;
  TaskPool pool_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

// The JSON text of a command error made of a code and a message only.
inline std::string error_json(std::string_view code, std::string_view message) {
  nlohmann::json e = {{"code", std::string(code)}, {"message", std::string(message)}};
  return e.dump();
}
// The bridge's argument refusal: a JSON string.
inline std::string refusal_json(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

inline std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace quillora::testing
