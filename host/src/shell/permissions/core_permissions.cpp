/*
 * Decides where a page's call goes: to the program's own dispatcher, to the core commands, or
 * nowhere. check_call first splits on the name's prefix, then tests core names against the two
 * tables, while label_matches compares the window's label with an entry's glob. A core command is
 * refused unless one entry of the allowed table matches on name, context and label together. The
 * tables are constant and nothing here keeps state between calls.
 */
#include "shell/permissions/core_permissions.hpp"

#include <array>

namespace quillora::shell {
namespace {

// The main window gets each group's default set and nothing else: read window and monitor
// state, toggle maximized and the developer tools; never move, resize, hide, close or create
// windows or web views.
constexpr std::array<PermissionEntry, 92> kAllowed = {{
    // app
    {"plugin:app|bundle_type", CallContext::local, "main"},
    {"plugin:app|identifier", CallContext::local, "main"},
    {"plugin:app|name", CallContext::local, "main"},
    {"plugin:app|register_listener", CallContext::local, "main"},
    {"plugin:app|remove_listener", CallContext::local, "main"},
    {"plugin:app|supports_multiple_windows", CallContext::local, "main"},
    {"plugin:app|version", CallContext::local, "main"},
    {"plugin:app|shell_version", CallContext::local, "main"},
    // event
    {"plugin:event|emit", CallContext::local, "main"},
    {"plugin:event|emit_to", CallContext::local, "main"},
    {"plugin:event|listen", CallContext::local, "main"},
    {"plugin:event|unlisten", CallContext::local, "main"},
    // image
    {"plugin:image|from_bytes", CallContext::local, "main"},
    {"plugin:image|from_path", CallContext::local, "main"},
    {"plugin:image|new", CallContext::local, "main"},
    {"plugin:image|rgba", CallContext::local, "main"},
    {"plugin:image|size", CallContext::local, "main"},
    // menu
    {"plugin:menu|append", CallContext::local, "main"},
    {"plugin:menu|create_default", CallContext::local, "main"},
    {"plugin:menu|get", CallContext::local, "main"},
    {"plugin:menu|insert", CallContext::local, "main"},
    {"plugin:menu|is_checked", CallContext::local, "main"},
    {"plugin:menu|is_enabled", CallContext::local, "main"},
    {"plugin:menu|items", CallContext::local, "main"},
    {"plugin:menu|new", CallContext::local, "main"},
    {"plugin:menu|popup", CallContext::local, "main"},
    {"plugin:menu|prepend", CallContext::local, "main"},
    {"plugin:menu|remove", CallContext::local, "main"},
    {"plugin:menu|remove_at", CallContext::local, "main"},
    {"plugin:menu|set_accelerator", CallContext::local, "main"},
    {"plugin:menu|set_as_app_menu", CallContext::local, "main"},
    {"plugin:menu|set_as_help_menu_for_nsapp", CallContext::local, "main"},
    {"plugin:menu|set_as_window_menu", CallContext::local, "main"},
    {"plugin:menu|set_as_windows_menu_for_nsapp", CallContext::local, "main"},
    {"plugin:menu|set_checked", CallContext::local, "main"},
    {"plugin:menu|set_enabled", CallContext::local, "main"},
    {"plugin:menu|set_icon", CallContext::local, "main"},
    {"plugin:menu|set_text", CallContext::local, "main"},
    {"plugin:menu|text", CallContext::local, "main"},
    // path
    {"plugin:path|basename", CallContext::local, "main"},
    {"plugin:path|dirname", CallContext::local, "main"},
    {"plugin:path|extname", CallContext::local, "main"},
    {"plugin:path|is_absolute", CallContext::local, "main"},
    {"plugin:path|join", CallContext::local, "main"},
    {"plugin:path|normalize", CallContext::local, "main"},
    {"plugin:path|resolve", CallContext::local, "main"},
    {"plugin:path|resolve_directory", CallContext::local, "main"},
    // resources
    {"plugin:resources|close", CallContext::local, "main"},
    // tray
    {"plugin:tray|get_by_id", CallContext::local, "main"},
    {"plugin:tray|new", CallContext::local, "main"},
    {"plugin:tray|remove_by_id", CallContext::local, "main"},
    {"plugin:tray|set_icon", CallContext::local, "main"},
    {"plugin:tray|set_icon_as_template", CallContext::local, "main"},
    {"plugin:tray|set_icon_with_as_template", CallContext::local, "main"},
    {"plugin:tray|set_menu", CallContext::local, "main"},
    {"plugin:tray|set_show_menu_on_left_click", CallContext::local, "main"},
    {"plugin:tray|set_temp_dir_path", CallContext::local, "main"},
    {"plugin:tray|set_title", CallContext::local, "main"},
    {"plugin:tray|set_tooltip", CallContext::local, "main"},
    {"plugin:tray|set_visible", CallContext::local, "main"},
    // webview
    {"plugin:webview|get_all_webviews", CallContext::local, "main"},
    {"plugin:webview|internal_toggle_devtools", CallContext::local, "main"},
    {"plugin:webview|webview_position", CallContext::local, "main"},
    {"plugin:webview|webview_size", CallContext::local, "main"},
    // window
    {"plugin:window|activity_name", CallContext::local, "main"},
    {"plugin:window|available_monitors", CallContext::local, "main"},
    {"plugin:window|current_monitor", CallContext::local, "main"},
    {"plugin:window|cursor_position", CallContext::local, "main"},
    {"plugin:window|get_all_windows", CallContext::local, "main"},
    {"plugin:window|inner_position", CallContext::local, "main"},
    {"plugin:window|inner_size", CallContext::local, "main"},
    {"plugin:window|internal_toggle_maximize", CallContext::local, "main"},
    {"plugin:window|is_always_on_top", CallContext::local, "main"},
    {"plugin:window|is_closable", CallContext::local, "main"},
    {"plugin:window|is_decorated", CallContext::local, "main"},
    {"plugin:window|is_enabled", CallContext::local, "main"},
    {"plugin:window|is_focused", CallContext::local, "main"},
    {"plugin:window|is_fullscreen", CallContext::local, "main"},
    {"plugin:window|is_maximizable", CallContext::local, "main"},
    {"plugin:window|is_maximized", CallContext::local, "main"},
    {"plugin:window|is_minimizable", CallContext::local, "main"},
    {"plugin:window|is_minimized", CallContext::local, "main"},
    {"plugin:window|is_resizable", CallContext::local, "main"},
    {"plugin:window|is_visible", CallContext::local, "main"},
    {"plugin:window|monitor_from_point", CallContext::local, "main"},
    {"plugin:window|outer_position", CallContext::local, "main"},
    {"plugin:window|outer_size", CallContext::local, "main"},
    {"plugin:window|primary_monitor", CallContext::local, "main"},
    {"plugin:window|scale_factor", CallContext::local, "main"},
    {"plugin:window|scene_identifier", CallContext::local, "main"},
    {"plugin:window|theme", CallContext::local, "main"},
    {"plugin:window|title", CallContext::local, "main"},
}};

// Names that begin with this take the core path in check_call; the rest count as the program's
// own.
constexpr std::string_view kCorePrefix = "plugin:";

}  // namespace

// The span views the constexpr array, which has static storage, so it stays valid for the whole
// run.
std::span<const PermissionEntry> allowed_core_commands() { return kAllowed; }

// No command is denied explicitly; what the allowed table does not name is refused.
std::span<const PermissionEntry> denied_core_commands() { return {}; }

// Recursive glob match over the whole label: a call settles the pattern's first character and
// hands the remainders to itself. A '*' stands for a run of characters, the empty run included, a
// '?' for exactly one, and case counts. With "main-*", the labels "main-" and "main-2" match, but
// "main" does not, since the label runs out while '-' is still to be matched.
bool label_matches(std::string_view pattern, std::string_view label) {
  // The pattern is used up, which is a match only if the label is too: "main" does not match
  // "main2".
  if (pattern.empty()) return label.empty();
  if (pattern.front() == '*') {
    // Lets the star take 0, 1, 2 and so on characters of the label. The bound is inclusive so that
    // it can take the whole label: for "*" and "main", skips 0 to 3 leave characters over and skip
    // 4 matches. The work multiplies with each further star in a pattern.
    for (std::size_t skip = 0; skip <= label.size(); ++skip) {
      if (label_matches(pattern.substr(1), label.substr(skip))) return true;
    }
    return false;
  }
  // Must come before label.front(), which is undefined on an empty view; a '?' also needs a
  // character to stand for.
  if (label.empty()) return false;
  if (pattern.front() != '?' && pattern.front() != label.front()) return false;
  return label_matches(pattern.substr(1), label.substr(1));
}

// The label is consulted only for core commands; for the program's own names, local alone decides.
// From a local page in the window "main", "plugin:window|title" gives core_allowed,
// "plugin:window|close" is refused because no entry names it, and a name without the prefix gives
// application.
CallRoute check_call(std::string_view command, std::string_view window_label, bool local) {
  // substr shortens the length to what is there, so a name shorter than the prefix compares
  // unequal instead of throwing.
  if (command.substr(0, kCorePrefix.size()) != kCorePrefix) {
    return local ? CallRoute::application : CallRoute::refused;
  }
  const std::string_view rest = command.substr(kCorePrefix.size());
  // A core name needs a bar between group and command, so "plugin:window" stops here without a
  // table search.
  if (rest.find('|') == std::string_view::npos) return CallRoute::refused;
  // Every entry of the allowed table is for local, so a remote page gets no core command at all.
  const CallContext context = local ? CallContext::local : CallContext::remote;
  const auto matches = [&](const PermissionEntry& entry) {
    return entry.command == command && entry.context == context &&
           label_matches(entry.window_pattern, window_label);
  };
  // Denial is checked first and by name alone, whatever the context or window, so an entry in that
  // table would override a matching allowed one.
  for (const auto& entry : denied_core_commands()) {
    if (entry.command == command) return CallRoute::refused;
  }
  for (const auto& entry : allowed_core_commands()) {
    if (matches(entry)) return CallRoute::core_allowed;
  }
  return CallRoute::refused;
}

}  // namespace quillora::shell
