#pragma once
// The window shows the application and nothing else: no navigation away from its pages and
// no new windows. A link the physician clicks that asks for a new window (the consent's
// privacy policy) opens in the desktop's browser when it is an https address; a script's own
// window.open opens nothing.
#include <span>
#include <string>

#include "shell/backend/navigation.hpp"

namespace quillora::shell {

// `page_origins`: the origins of the application's pages ("quillora://localhost").
NavigationDecision decide_navigation(const NavigationRequest& request,
                                     std::span<const std::string> page_origins);

}  // namespace quillora::shell
