/*
 * Both clocks sleep on the caller's Wakeup, so a post from elsewhere also ends a wait and the
 * caller must read the time again.
 */
#include "dictation/loop_clock.hpp"

#include <algorithm>

namespace quillora {

void SteadyLoopClock::wait(const std::shared_ptr<Wakeup>& wakeup, Instant until) {
  // Rounded up: with 0.4 ms left, rounding down would give 0 and the caller would spin until the
  // deadline.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now());
  wakeup->wait_for(std::max(left, std::chrono::milliseconds(0)));
}

LoopClock::Instant ManualLoopClock::now() {
  std::lock_guard lock(lock_);
  return now_;
}

void ManualLoopClock::wait(const std::shared_ptr<Wakeup>& wakeup, Instant until) {
  {
    std::lock_guard lock(lock_);
    if (now_ >= until) return;
    // Registered under the same lock as the time check, so an advance() is either seen by that
    // check or finds this waiter and posts.
    waiters_.push_back(wakeup);
  }
  wakeup->wait_for(std::chrono::milliseconds(-1));
  std::lock_guard lock(lock_);
  const auto it = std::find(waiters_.begin(), waiters_.end(), wakeup);
  if (it != waiters_.end()) waiters_.erase(it);
}

void ManualLoopClock::advance(std::chrono::milliseconds by) {
  std::vector<std::shared_ptr<Wakeup>> woken;
  {
    std::lock_guard lock(lock_);
    now_ += by;
    woken = waiters_;
  }
  for (const auto& wakeup : woken) wakeup->post();
}

std::size_t ManualLoopClock::waiting() const {
  std::lock_guard lock(lock_);
  return waiters_.size();
}

}  // namespace quillora
