#pragma once
// WebKit's context menu, kept to the editing items (shell/menu/editing_menu.hpp).
#include <webkit2/webkit2.h>

namespace quillora::shell {

// Connected to the view's "context-menu" signal: no menu at all when nothing is left.
void keep_editing_context_menu(WebKitWebView* view);

}  // namespace quillora::shell
