#pragma once
// What a back end asks before its web view leaves the page it shows: every navigation of the
// main frame and every request for a new window, answered by `decide_navigation`
// (shell/links/navigation_policy.hpp).
#include <string_view>

namespace quillora::shell {

struct NavigationRequest {
  std::string_view uri;  // as the engine normalised it
  bool new_window = false;
  // A link the physician clicked (a user gesture), not a script's own window.open.
  bool clicked_link = false;
};

enum class NavigationDecision {
  allow,            // the engine goes on
  ignore,           // nothing happens
  open_in_browser,  // nothing happens in the window; the address goes to the desktop's browser
};

}  // namespace quillora::shell
