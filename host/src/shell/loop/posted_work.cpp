#include "shell/loop/posted_work.hpp"

namespace quillora::shell {

bool PostedWork::add(std::function<void()> work) {
  std::lock_guard lock(lock_);
  pending_.push_back(std::move(work));
  if (scheduled_) return false;
  scheduled_ = true;
  return true;
}

void PostedWork::run_batch() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(lock_);
    batch.swap(pending_);
    // Work added from now on goes into a later batch, after this one.
    scheduled_ = false;
  }
  for (auto& work : batch) work();
}

}  // namespace quillora::shell
