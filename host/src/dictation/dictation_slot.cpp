#include "dictation/dictation_slot.hpp"

namespace quillora {

void DictationSignal::send(DictationControl value) {
  {
    std::lock_guard lock(lock_);
    if (!listening_) return;
    value_ = value;
  }
  changed_.notify_all();
}

DictationControl DictationSignal::current() const {
  std::lock_guard lock(lock_);
  return value_;
}

void DictationSignal::close() {
  std::lock_guard lock(lock_);
  listening_ = false;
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
