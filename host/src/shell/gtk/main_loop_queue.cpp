/*
 * Runs posted work on GLib's main loop, adding a source only when add returns true; default
 * priority keeps it from waiting behind redraws.
 */
#include "shell/gtk/main_loop_queue.hpp"

#include <glib.h>

namespace quillora::shell {

MainLoopQueue::MainLoopQueue() : main_thread_(std::this_thread::get_id()) {}

void MainLoopQueue::post(std::function<void()> work) {
  if (work_.add(std::move(work))) g_idle_add_full(G_PRIORITY_DEFAULT, &MainLoopQueue::drain, this, nullptr);
}

int MainLoopQueue::drain(void* raw) {
  static_cast<MainLoopQueue*>(raw)->work_.run_batch();
  return G_SOURCE_REMOVE;
}

}  // namespace quillora::shell
