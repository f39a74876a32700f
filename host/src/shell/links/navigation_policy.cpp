/*
 * Sorts each navigation request into allow, open in browser or ignore; new-window requests are
 * settled first and never reach the origin list.
 */
#include "shell/links/navigation_policy.hpp"

#include "shell/links/browser_links.hpp"

namespace quillora::shell {
namespace {

// The origin itself or a path under it: "quillora://localhost.evil" is another origin.
bool within_origin(std::string_view uri, std::string_view origin) {
  // The size test comes first, so the index is read only when the uri is longer than the origin.
  return uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/');
}

}  // namespace

NavigationDecision decide_navigation(const NavigationRequest& request,
                                     std::span<const std::string> page_origins) {
  if (request.new_window) {
    return request.clicked_link && opens_in_browser(request.uri) ? NavigationDecision::open_in_browser
                                                                 : NavigationDecision::ignore;
  }
  if (request.uri == "about:blank") return NavigationDecision::allow;
  // With an empty list, about:blank is all that is allowed.
  for (const auto& origin : page_origins) {
    if (within_origin(request.uri, origin)) return NavigationDecision::allow;
  }
  return NavigationDecision::ignore;
}

}  // namespace quillora::shell
