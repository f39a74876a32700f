#pragma once
// What a screen reader meets in the real window: the accessibility tree the program exposes
// over AT-SPI (libatspi, on the accessibility bus that scripts/with-test-services.sh starts),
// the focus events and the live regions' events, read as Orca reads them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillora::testing {

// One element of the tree as assistive technology reads it.
struct AccessibleNode {
  std::string role;  // AT-SPI's role name: "entry", "heading", "push button", "combo box"…
  std::string name;
  std::string description;
  // The text it shows (its text interface), white space folded; empty when it has none.
  std::string text;
  // "polite" or "assertive" when it is a live region, else empty.
  std::string live;
  // Which object it is (its bus name and path): an element made anew is another object.
  std::string object;
  bool focusable = false;
  bool focused = false;
  bool enabled = false;
  bool showing = false;
  bool invalid = false;
  bool required = false;
  bool editable = false;
};

// An event the program sent: "focus" (an element took the focus), "live" (an element was
// inserted into a live region, or text into one); `node` is the element that took the focus or
// the region, `detail` the inserted element's or text's words. The window's new names, which a
// screen reader says, are kept apart (`window_names`).
struct AccessibleEvent {
  std::string kind;
  AccessibleNode node;
  std::string detail;
};

// The figures a screen is measured by.
struct TreeCounts {
  int fields = 0;        // form fields (entries, spin buttons, combo boxes, check and radio buttons…)
  int named_fields = 0;  // of those, with a name
  int headings = 0;
  int titled_headings = 0;  // with text
};

class AccessibleTree {
 public:
  // Connects to this session's accessibility bus and listens to focus and live-region events;
  // null, with the reason, when there is no bus.
  static std::unique_ptr<AccessibleTree> connect(std::string& why);
  ~AccessibleTree();
  AccessibleTree(const AccessibleTree&) = delete;
  AccessibleTree& operator=(const AccessibleTree&) = delete;

  // Every element of the web page's document, in tree order; empty until the page is in the
  // tree (it waits for it up to `seconds`).
  std::vector<AccessibleNode> page(double seconds = 10);
  // The events that arrived since the last call, in order.
  std::vector<AccessibleEvent> events();
  // The first event not yet taken that `wanted` accepts, waiting up to `seconds` for it; the
  // events before it are taken with it.
  std::optional<AccessibleEvent> until(const std::function<bool(const AccessibleEvent&)>& wanted,
                                       double seconds = 10);

  // The names the window was given since the last call, in order, up to the first that is
  // `name` (waiting up to `seconds` for it); every one when none is.
  std::vector<std::string> window_names(const std::string& name, double seconds = 5);

  struct State;

 private:
  explicit AccessibleTree(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// What the page's tree fails of what a screen reader needs, one line each: a focusable element
// without a name or whose name does not hold its visible text, a heading without text.
std::vector<std::string> unreadable(const std::vector<AccessibleNode>& page);
TreeCounts count(const std::vector<AccessibleNode>& page);
// The first element of that role whose name starts with `name`.
std::optional<AccessibleNode> find(const std::vector<AccessibleNode>& page, const std::string& role,
                                   const std::string& name);
std::string describe(const AccessibleNode& node);

}  // namespace quillora::testing
