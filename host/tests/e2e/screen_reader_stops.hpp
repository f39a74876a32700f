#pragma once
// The screen-reader checks of a walk in the real window, one helper for every walk: at each stop
// the page's accessibility tree must name every focusable element by its visible text and title
// every heading; after each action the focus must settle on a named element. Each stop is a row
// of the table of figures (named fields, titled headings, named focus events).
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/accessible_tree.hpp"
#include "e2e/page.hpp"

namespace quillora::testing {

class ScreenReaderStops {
 public:
  // Connects to the accessibility bus before the program starts, so that it sees every event;
  // the test is failed (not skipped) when there is none.
  ScreenReaderStops();

  bool connected() const { return tree_ != nullptr; }
  const std::string& why() const { return why_; }
  AccessibleTree& tree() { return *tree_; }

  // A stop: the tree as it is now, checked and counted under `screen`.
  std::vector<AccessibleNode> stop(const std::string& screen);
  // After an action that moved the focus or took it away: once the page's focus has settled
  // off the body, the last focus event named an element. Counted into the next stop's row.
  void focus_after(Page& page, const std::string& action);

  // The table of the stops, in Markdown, then what the focus events without a name were on.
  std::string table() const { return table_.str() + unnamed_; }

 private:
  std::unique_ptr<AccessibleTree> tree_;
  std::string why_;
  int focus_events_ = 0;
  int named_focus_events_ = 0;
  std::string unnamed_;
  void counted(const AccessibleEvent& focus, const std::string& where);
  std::ostringstream table_{
      "| Screen (WebKitGTK, AT-SPI) | named fields | titled headings | named focus events "
      "|\n|---|---|---|---|\n",
      std::ios::ate};
};

}  // namespace quillora::testing
