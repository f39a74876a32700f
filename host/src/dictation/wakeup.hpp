#pragma once
// Wakes the session loop from any thread, the audio callback included: posting is one
// non-blocking write to an eventfd, never a lock.
#include <chrono>

namespace quillora {

class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  void post() noexcept;
  // Returns after a post (consuming every post made so far) or when the time has passed;
  // a negative time waits without limit.
  void wait_for(std::chrono::milliseconds timeout) noexcept;

 private:
  int fd_ = -1;
};

}  // namespace quillora
