/*
 * Carries a stop or cancel from other threads to the session: a send stores the value under the
 * lock, then wakes both the condition variable's waiters and the session loop's Wakeup. Once
 * close() has run, sends change nothing.
 */
#include "dictation/dictation_slot.hpp"

namespace quillora {

void DictationSignal::send(DictationControl value) {
  std::shared_ptr<Wakeup> wakeup;
  {
    std::lock_guard lock(lock_);
    if (!listening_) return;
    value_ = value;
    ++changes_;
    // Copied under the lock so that the post below can run without it; the copy keeps the Wakeup
    // alive even if close() drops the member meanwhile.
    wakeup = wakeup_;
  }
  changed_.notify_all();
  if (wakeup) wakeup->post();
}

std::uint64_t DictationSignal::changes() const {
  std::lock_guard lock(lock_);
  return changes_;
}

void DictationSignal::wake_on_change(std::shared_ptr<Wakeup> wakeup) {
  std::lock_guard lock(lock_);
  wakeup_ = std::move(wakeup);
}

DictationControl DictationSignal::current() const {
  std::lock_guard lock(lock_);
  return value_;
}

void DictationSignal::close() {
  std::lock_guard lock(lock_);
  listening_ = false;
  wakeup_.reset();
}

bool DictationSignal::listening() const {
  std::lock_guard lock(lock_);
  return listening_;
}

void stop_active_dictation(DictationSlot& slot, bool cancel) {
  std::lock_guard lock(slot.lock);
  if (!slot.active || !slot.active->control || !slot.active->control->listening()) return;
  slot.active->control->send(cancel ? DictationControl::cancel : DictationControl::stop);
}

}  // namespace quillora
