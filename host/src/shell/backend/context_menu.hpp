#pragma once
// What a back end implements for the web view's own context menu: it names each item of the
// engine's menu as one of these, removes those `kept_menu_entries` (shell/menu) drops, and
// shows no menu when nothing is left.
#include <cstdint>

namespace quillora::shell {

enum class MenuEntry : std::uint8_t {
  cut,
  copy,
  paste,
  paste_as_plain_text,
  delete_selection,
  select_all,
  spelling_guess,
  no_guesses_found,
  ignore_spelling,
  learn_spelling,
  ignore_grammar,
  separator,
  other,  // anything else, and any item with a submenu (input methods, fonts)
};

}  // namespace quillora::shell
