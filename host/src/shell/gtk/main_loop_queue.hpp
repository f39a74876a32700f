#pragma once
// Work handed to the main loop from any thread, run there in the order in which it was posted
// (command answers and channel items reach the page first in, first out).
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quillora::shell {

class MainLoopQueue {
 public:
  MainLoopQueue();
  MainLoopQueue(const MainLoopQueue&) = delete;
  MainLoopQueue& operator=(const MainLoopQueue&) = delete;

  void post(std::function<void()> work);
  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

 private:
  static int drain(void* self);

  std::mutex lock_;
  std::deque<std::function<void()>> pending_;
  bool scheduled_ = false;
  std::thread::id main_thread_;
};

}  // namespace quillora::shell
