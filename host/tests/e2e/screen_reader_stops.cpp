/*
 * Turns snapshots of the accessibility tree and its focus events into test failures and table
 * rows. Both stop() and focus_after() hand focus events to counted(), which raises two shared
 * counters; stop() writes them into its row and zeroes them. Events counted after the last stop
 * therefore reach no row, though nameless ones are still listed below the table.
 */
#include "e2e/screen_reader_stops.hpp"

#include <gtest/gtest.h>

namespace quillora::testing {

ScreenReaderStops::ScreenReaderStops() : tree_(AccessibleTree::connect(why_)) {}

void ScreenReaderStops::counted(const AccessibleEvent& focus, const std::string& where) {
  ++focus_events_;
  if (!focus.node.name.empty()) {
    ++named_focus_events_;
    return;
  }
  // The heading comes with the first nameless event, so a walk without one ends at its table.
  if (unnamed_.empty()) unnamed_ = "\nFocus events without a name:\n\n";
  unnamed_ += "- " + where + ": " + describe(focus.node) + "\n";
}

std::vector<AccessibleNode> ScreenReaderStops::stop(const std::string& screen) {
  if (!tree_) {
    ADD_FAILURE() << screen << ": " << why_;
    return {};
  }
  // Focus events of the actions since the last stop count too.
  for (const auto& event : tree_->events())
    if (event.kind == "focus") counted(event, "before " + screen);
  auto page = tree_->page();
  EXPECT_FALSE(page.empty()) << screen << ": the page is not in the accessibility tree";
  std::string problems;
  for (const auto& problem : unreadable(page)) problems += "\n  " + problem;
  EXPECT_TRUE(problems.empty()) << screen << ":" << problems;
  const TreeCounts counts = count(page);
  // Written even when the checks above failed, as EXPECT does not return. Two focus events, one of
  // them nameless, give "1/2" in the last column.
  table_ << "| " << screen << " | " << counts.named_fields << "/" << counts.fields << " | "
         << counts.titled_headings << "/" << counts.headings << " | " << named_focus_events_ << "/"
         << focus_events_ << " |\n";
  focus_events_ = named_focus_events_ = 0;
  return page;
}

void ScreenReaderStops::focus_after(Page& page, const std::string& action) {
  if (!tree_) {
    ADD_FAILURE() << action << ": " << why_;
    return;
  }
  const bool settled = page.until(
      "const el = document.activeElement; return el !== null && el !== document.body && el.isConnected;");
  EXPECT_TRUE(settled) << "after " << action << " nothing has the focus";
  // The event of the element that has the focus comes after the page's focus moved.
  std::optional<AccessibleEvent> last;
  // The predicate accepts no event, so the wait does not end at the first focus: each one is
  // counted and `last` keeps the latest.
  tree_->until(
      [&](const AccessibleEvent& event) {
        if (event.kind != "focus") return false;
        counted(event, "after " + action);
        last = event;
        return false;
      },
      1.0);
  // When the focus never settled, the failure above already says so, and a missing event is not
  // reported again.
  ASSERT_TRUE(last.has_value() || !settled) << "after " << action << " no focus event reached AT-SPI";
  if (last) {
    EXPECT_FALSE(last->node.name.empty())
        << "after " << action << " the focus is on " << describe(last->node);
  }
}

}  // namespace quillora::testing
