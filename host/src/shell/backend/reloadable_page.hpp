#pragma once
// What the shell does when the engine's web process, which runs the pages, ends under a live
// window (a crash, a kill, the kernel's or the engine's memory limit): the window stays and
// the page is loaded again in it, or, when it keeps ending, the window says it cannot go on.
// A back end tells `WebProcessRestarts` (shell/window) and carries out what it decides.
#include <string_view>

namespace quillora::shell {

enum class WebProcessEnd { crashed, memory_limit };

class ReloadablePage {
 public:
  virtual ~ReloadablePage() = default;
  // The start page again, in the same window.
  virtual void load_page_again() = 0;
  // No new page: the window shows `message` and closes when the physician has read it.
  virtual void show_page_lost(std::string_view message) = 0;
};

}  // namespace quillora::shell
