#pragma once
// This back end's way to the drawing mode: the environment, else the renderer EGL reports,
// asked on a thread of its own from the start of the program so that the window, which needs
// the answer when it creates its web view, seldom waits for it.
#include <webkit2/webkit2.h>

#include <chrono>
#include <future>

#include "shell/drawing/compositing_policy.hpp"

namespace quillora::shell {

class CompositingProbe {
 public:
  // Starts the probe (the environment is read at once, on the calling thread).
  static CompositingProbe start();

  // The choice, waiting at most `bound` for it: a driver that hangs must not keep the window
  // from opening, and then the engine decides.
  Compositing choice(std::chrono::milliseconds bound = std::chrono::seconds(2)) const;

 private:
  std::shared_future<Compositing> answer_;
};

// Sets the web views' hardware-acceleration policy for the choice (before the view is made).
void apply_compositing(WebKitSettings* settings, Compositing choice);

}  // namespace quillora::shell
