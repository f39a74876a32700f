#pragma once
// Stand-ins for a back end in the tests of the shell's rules: a main loop run by the test
// itself, and a scheme request that records how it was finished.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/backend/main_loop.hpp"
#include "shell/backend/scheme_request.hpp"
#include "shell/loop/posted_work.hpp"

namespace quillora::shell_tests {

// Posted work waits until the test runs the loop.
class ManualLoop final : public shell::MainLoop {
 public:
  void post(std::function<void()> work) override {
    if (work_.add(std::move(work))) ++wakes;
  }
  bool on_main_thread() const override { return true; }
  void run() { work_.run_batch(); }
  int wakes = 0;

 private:
  shell::PostedWork work_;
};

// What became of one request, kept after the request itself is let go.
struct RequestRecord {
  std::vector<shell::SchemeResponse> finishes;
  bool released = false;
  std::string body_text() const { return finishes.empty() || !finishes[0].body ? "" : *finishes[0].body; }
  std::optional<std::string> header(std::string_view name) const {
    for (const auto& [key, value] : finishes.at(0).headers) {
      if (key == name) return value;
    }
    return std::nullopt;
  }
};

class FakeRequest final : public shell::SchemeRequest {
 public:
  explicit FakeRequest(std::shared_ptr<RequestRecord> record) : record_(std::move(record)) {}
  ~FakeRequest() override { record_->released = true; }

  std::string method() const override { return method_; }
  std::string uri() const override { return uri_; }
  std::string path() const override { return path_; }
  shell::HeaderPairs headers() const override { return headers_; }
  std::optional<std::string> header(std::string_view name) const override {
    for (const auto& [key, value] : headers_) {
      if (key == name) return value;
    }
    return std::nullopt;
  }
  std::optional<std::string> body(std::size_t limit) override {
    if (!body_ || body_->size() > limit) return std::nullopt;
    return body_;
  }
  bool from_main_view() const override { return from_main_view_; }
  void finish(shell::SchemeResponse response) override { record_->finishes.push_back(std::move(response)); }

  std::string method_ = "GET", uri_, path_;
  shell::HeaderPairs headers_;
  std::optional<std::string> body_ = std::string();
  bool from_main_view_ = true;

 private:
  std::shared_ptr<RequestRecord> record_;
};

}  // namespace quillora::shell_tests
