/*
 * Builds the page script by putting the token into the generated source.
 */
#include "shell/bridge/page_script.hpp"

#include "page_interface_js.hpp"  // generated from page_interface.js

namespace quillora::shell {

std::string page_interface_script(std::string_view token) {
  constexpr std::string_view kPlaceholder = "@BRIDGE_TOKEN@";
  std::string script(kPageInterfaceSource);
  const auto at = script.find(kPlaceholder);
  // Replaces the first placeholder only; a source without one is returned unchanged.
  if (at != std::string::npos) script.replace(at, kPlaceholder.size(), token);
  return script;
}

}  // namespace quillora::shell
