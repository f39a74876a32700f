#pragma once
// The web view's context menu, cut down to editing: cut, copy, paste, delete, select all
// and the spelling items. Navigation (back, forward, stop, reload: a reload throws the open
// review away), links, images, media, downloads and the inspector never show.
#include <span>
#include <vector>

#include "shell/backend/context_menu.hpp"

namespace quillora::shell {

// Which of the engine's items stay, one flag per item in order. Separators stay only
// between two groups of kept items.
std::vector<bool> kept_menu_entries(std::span<const MenuEntry> items);

}  // namespace quillora::shell
