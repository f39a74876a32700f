/*
 * Cuts down the menu WebKit has built before it is shown. Each item is translated to a MenuEntry,
 * the shared rule in kept_menu_entries judges the whole list at once, and the items it refuses are
 * taken out of WebKit's own menu. The rule sees no WebKit types; position alone ties its verdicts
 * to the items.
 */
#include "shell/gtk/context_menu.hpp"

#include <vector>

#include "shell/menu/editing_menu.hpp"

namespace quillora::shell {
namespace {

MenuEntry entry_of(WebKitContextMenuItem* item) {
  if (webkit_context_menu_item_is_separator(item)) return MenuEntry::separator;
  // An item with a submenu (input methods, fonts) is none of the editing ones.
  if (webkit_context_menu_item_get_submenu(item)) return MenuEntry::other;
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT: return MenuEntry::cut;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY: return MenuEntry::copy;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return MenuEntry::paste;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT: return MenuEntry::paste_as_plain_text;
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE: return MenuEntry::delete_selection;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return MenuEntry::select_all;
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS: return MenuEntry::spelling_guess;
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND: return MenuEntry::no_guesses_found;
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING: return MenuEntry::ignore_spelling;
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING: return MenuEntry::learn_spelling;
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR: return MenuEntry::ignore_grammar;
    default: return MenuEntry::other;
  }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  // A copy, because the menu owns the original list and removing items changes it. Only the list's
  // nodes are copied and later freed; the items stay the menu's.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  std::vector<WebKitContextMenuItem*> engine_items;
  std::vector<MenuEntry> entries;
  for (GList* at = items; at; at = at->next) {
    engine_items.push_back(WEBKIT_CONTEXT_MENU_ITEM(at->data));
    entries.push_back(entry_of(engine_items.back()));
  }
  const std::vector<bool> kept = kept_menu_entries(entries);
  // Verdict i belongs to item i: for copy, other, separator and the verdicts true, false, false,
  // the last two go and copy stays.
  for (std::size_t i = 0; i < engine_items.size(); ++i) {
    if (!kept[i]) webkit_context_menu_remove(menu, engine_items[i]);
  }
  g_list_free(items);
  // TRUE tells WebKit the signal is handled, so no menu appears; FALSE lets it show what remains.
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

}  // namespace

void keep_editing_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace quillora::shell
