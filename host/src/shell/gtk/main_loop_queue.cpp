#include "shell/gtk/main_loop_queue.hpp"

#include <glib.h>

namespace quillora::shell {

MainLoopQueue::MainLoopQueue() : main_thread_(std::this_thread::get_id()) {}

void MainLoopQueue::post(std::function<void()> work) {
  std::lock_guard lock(lock_);
  pending_.push_back(std::move(work));
  if (!scheduled_) {
    scheduled_ = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, &MainLoopQueue::drain, this, nullptr);
  }
}

int MainLoopQueue::drain(void* raw) {
  auto* self = static_cast<MainLoopQueue*>(raw);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(self->lock_);
    batch.swap(self->pending_);
    // Work posted from now on goes into a later batch, after this one.
    self->scheduled_ = false;
  }
  for (auto& work : batch) work();
  return G_SOURCE_REMOVE;
}

}  // namespace quillora::shell
