#pragma once
// The web view's own context menu, cut down to editing: cut, copy, paste, delete, select all
// and the spelling items. Navigation (back, forward, stop, reload: a reload throws the open
// review away), links, images, media, downloads and the inspector never show.
#include <webkit2/webkit2.h>

namespace quillora::shell {

// Connected to the view's "context-menu" signal: no menu at all when nothing is left.
void keep_editing_context_menu(WebKitWebView* view);

}  // namespace quillora::shell
