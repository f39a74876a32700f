#pragma once
// The session loop's clock and timer. The steady clock in the program; tests drive a manual
// one so that 20 s, 290 s, 25 s and 60 s pass without waiting.
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "dictation/wakeup.hpp"

namespace quillora {

class LoopClock {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  virtual ~LoopClock() = default;
  virtual Instant now() = 0;
  // Waits for a post on `wakeup` or until `until`, whichever comes first (or earlier).
  virtual void wait(const std::shared_ptr<Wakeup>& wakeup, Instant until) = 0;
};

class SteadyLoopClock final : public LoopClock {
 public:
  Instant now() override { return std::chrono::steady_clock::now(); }
  void wait(const std::shared_ptr<Wakeup>& wakeup, Instant until) override;
};

// Time moves only when advanced; every waiter is woken then.
class ManualLoopClock final : public LoopClock {
 public:
  Instant now() override;
  void wait(const std::shared_ptr<Wakeup>& wakeup, Instant until) override;
  void advance(std::chrono::milliseconds by);
  // How many waits are in progress (a test advances once the loop waits).
  std::size_t waiting() const;

 private:
  mutable std::mutex lock_;
  Instant now_{};
  std::vector<std::shared_ptr<Wakeup>> waiters_;
};

}  // namespace quillora
