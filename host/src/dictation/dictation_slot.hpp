#pragma once
// The running dictation session, if any, and the way to stop or cancel it from outside
// (the stop command, sign-out, account deletion, a closed window).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "dictation/wakeup.hpp"
#include "util/uuid.hpp"

namespace quillora {

enum class DictationControl : int { running = 0, stop = 1, cancel = 2 };

// The control signal between the outside and the session: the session waits on it. Every
// send replaces the value and advances a change counter, which starts at 0, so a send made
// before the session first looks is still a change for it.
class DictationSignal {
 public:
  void send(DictationControl value);
  DictationControl current() const;
  std::uint64_t changes() const;
  // The session's loop is woken on every send.
  void wake_on_change(std::shared_ptr<Wakeup> wakeup);
  // The session stops listening when it ends; later signals go nowhere.
  void close();
  bool listening() const;
  // Waits until the value is no longer `running` or the time passes; gives the value.
  template <class Duration>
  DictationControl wait_for(Duration timeout) {
    std::unique_lock lock(lock_);
    changed_.wait_for(lock, timeout, [this] { return value_ != DictationControl::running; });
    return value_;
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  DictationControl value_ = DictationControl::running;
  std::uint64_t changes_ = 0;
  bool listening_ = true;
  std::shared_ptr<Wakeup> wakeup_;
};

struct ActiveDictation {
  Uuid id;
  std::shared_ptr<DictationSignal> control;
};

struct DictationSlot {
  std::mutex lock;  // held only for short sections
  std::optional<ActiveDictation> active;
};

// Signals the running session (cancel: close at once; otherwise finish and wait for the
// service's final answer) and returns at once; the session empties the slot when it ends.
void stop_active_dictation(DictationSlot& slot, bool cancel);

}  // namespace quillora
