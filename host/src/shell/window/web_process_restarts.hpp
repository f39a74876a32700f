#pragma once
// The page loaded again when its web process ends, within a limit: a web process that ends
// again and again (one that dies as it starts, or a page that fills its memory every time)
// would otherwise reload without end, and the window would flicker with no way out.
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>

#include "page_keep/page_keep.hpp"
#include "shell/backend/reloadable_page.hpp"

namespace quillora::shell {

class WebProcessRestarts {
 public:
  using Clock = std::chrono::steady_clock;
  // Three reloads in two minutes; a fourth end within them is the last.
  static constexpr std::size_t kReloads = 3;
  static constexpr std::chrono::seconds kSpan{120};

  explicit WebProcessRestarts(PageKeep& keep) : keep_(keep) {}

  // The web process ended: the new page is told why (`PageKeep`) and loaded, or the window
  // says it cannot go on.
  void ended(WebProcessEnd end, ReloadablePage& page, Clock::time_point now = Clock::now());

  static std::string lost_message(WebProcessEnd end);

 private:
  PageKeep& keep_;
  std::deque<Clock::time_point> reloads_;
  bool lost_ = false;
};

}  // namespace quillora::shell
