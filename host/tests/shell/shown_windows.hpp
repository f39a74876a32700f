#pragma once
// The windows a program shows, read from the X server (Xlib's names stay in the .cpp: they
// clash with GoogleTest's).
#include <sys/types.h>

#include <string>
#include <vector>

namespace quillora::testing {

// The titles of the top-level windows on screen (mapped and viewable) that these processes own
// (by their _NET_WM_PID); "(no display)" when the X server cannot be reached.
std::vector<std::string> shown_windows(const std::vector<pid_t>& pids);

// A plain window mapped over every other, while it lives.
class CoveringWindow {
 public:
  CoveringWindow();
  ~CoveringWindow();
  CoveringWindow(const CoveringWindow&) = delete;
  CoveringWindow& operator=(const CoveringWindow&) = delete;
  // Whether a shown window of these processes lies above this one.
  bool covered_by(const std::vector<pid_t>& pids) const;

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0;
};

}  // namespace quillora::testing
