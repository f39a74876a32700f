/*
 * Accepts or rejects an address by plain text tests, without parsing it fully, for
 * decide_navigation to call.
 */
#include "shell/links/browser_links.hpp"

#include <algorithm>

namespace quillora::shell {

bool opens_in_browser(std::string_view uri) {
  constexpr std::string_view kScheme = "https://";
  if (!uri.starts_with(kScheme)) return false;
  if (!std::all_of(uri.begin(), uri.end(), [](char c) { return c > ' ' && c < 0x7f; })) return false;
  const std::string_view rest = uri.substr(kScheme.size());
  // Cut at the first slash, question mark or hash, so an '@' later in the path is no reason to
  // reject.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // "https://trusted@elsewhere/" shows one host and opens another.
  return !authority.empty() && authority.find('@') == std::string_view::npos && authority.front() != ':';
}

}  // namespace quillora::shell
