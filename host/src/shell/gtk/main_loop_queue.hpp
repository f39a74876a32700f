#pragma once
// The main loop of GLib, woken by an idle source for each batch of posted work.
#include <thread>

#include "shell/backend/main_loop.hpp"
#include "shell/loop/posted_work.hpp"

namespace quillora::shell {

class MainLoopQueue final : public MainLoop {
 public:
  MainLoopQueue();
  MainLoopQueue(const MainLoopQueue&) = delete;
  MainLoopQueue& operator=(const MainLoopQueue&) = delete;

  void post(std::function<void()> work) override;
  bool on_main_thread() const override { return std::this_thread::get_id() == main_thread_; }

 private:
  static int drain(void* self);

  PostedWork work_;
  std::thread::id main_thread_;
};

}  // namespace quillora::shell
