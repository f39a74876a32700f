#pragma once
// What a back end implements for work handed to the main loop: posted from any thread, run
// on the loop's thread in the order it was posted. Command answers and channel items take
// this road, so they reach the page first in, first out. `PostedWork` (shell/loop) keeps the
// order; a back end only wakes its loop.
#include <functional>

namespace quillora::shell {

class MainLoop {
 public:
  virtual ~MainLoop() = default;
  // Any thread. `work` runs on the main loop after everything posted before it.
  virtual void post(std::function<void()> work) = 0;
  virtual bool on_main_thread() const = 0;
};

}  // namespace quillora::shell
