#pragma once
// The main loop's queue, without the loop. Work is run in batches, first in, first out. A
// batch holds what was posted before it began; work posted while it runs (a command answered
// at once from inside a callback, say) waits for the next batch. The back end wakes its loop
// once per batch.
#include <deque>
#include <functional>
#include <mutex>

namespace quillora::shell {

class PostedWork {
 public:
  // Any thread. True when the back end must have `run_batch` called on its loop: the first
  // work since the last batch began.
  [[nodiscard]] bool add(std::function<void()> work);
  // On the main loop: runs every work added before this call, in order.
  void run_batch();

 private:
  std::mutex lock_;
  std::deque<std::function<void()>> pending_;
  bool scheduled_ = false;
};

}  // namespace quillora::shell
