#pragma once
// One command call waiting for its answer. The page's request is finished once, on the main
// loop: with the first answer, or, when the last holder lets go unanswered, with an internal
// failure, so the page never waits forever.
#include <atomic>
#include <memory>
#include <string>

#include "shell/backend/main_loop.hpp"
#include "shell/backend/scheme_request.hpp"

namespace quillora::shell {

// The headers of a command's answer: JSON, never cached, and the caller's origin when known.
HeaderPairs answer_headers(const std::string& origin);

class PendingAnswer {
 public:
  PendingAnswer(MainLoop& loop, std::shared_ptr<SchemeRequest> request, std::string origin)
      : loop_(loop), request_(std::move(request)), origin_(std::move(origin)) {}
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;
  ~PendingAnswer();

  // Any thread. Answers after the first are dropped.
  void answer(bool ok, std::string json_text);

 private:
  void post(bool ok, std::string json_text);

  MainLoop& loop_;
  std::shared_ptr<SchemeRequest> request_;
  std::string origin_;
  std::atomic<bool> answered_{false};
};

}  // namespace quillora::shell
