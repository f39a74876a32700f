#include "shell/menu/editing_menu.hpp"

namespace quillora::shell {

std::vector<bool> kept_menu_entries(std::span<const MenuEntry> items) {
  std::vector<bool> kept(items.size(), false);
  bool after_item = false;
  // A separator is kept once an editing item follows it. A plain index rather than an
  // optional: GCC at -O3 takes an optional's value for unset here.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t pending_separator = kNone;
  for (std::size_t i = 0; i < items.size(); ++i) {
    switch (items[i]) {
      case MenuEntry::separator:
        if (after_item && pending_separator == kNone) pending_separator = i;
        break;
      case MenuEntry::other: break;
      default:
        if (pending_separator != kNone) kept[pending_separator] = true;
        pending_separator = kNone;
        after_item = true;
        kept[i] = true;
        break;
    }
  }
  return kept;
}

}  // namespace quillora::shell
