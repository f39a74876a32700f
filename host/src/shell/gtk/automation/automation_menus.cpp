#include "shell/gtk/automation/automation_menus.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fstream>

#include <nlohmann/json.hpp>

namespace quillora::shell {
namespace {

struct MenuRecord {
  std::filesystem::path file;
};

// "Select _All" as shown: "Select All".
std::string shown_label(const char* label) {
  std::string out;
  for (const char* c = label ? label : ""; *c; ++c) {
    if (*c == '_' && c[1] != '_') continue;
    out.push_back(*c);
    if (*c == '_') ++c;
  }
  return out;
}

gboolean close_menu(gpointer raw) {
  // As Escape closes it: the menu lets go of the pointer and the keyboard.
  auto* menu = GTK_MENU_SHELL(raw);
  gtk_menu_shell_cancel(menu);
  g_object_unref(menu);
  return G_SOURCE_REMOVE;
}

gboolean on_widget_mapped(GSignalInvocationHint*, guint, const GValue* params, gpointer raw) {
  GObject* object = G_OBJECT(g_value_get_object(&params[0]));
  // The web view's menus only; any other (a file dialog's, say) is left alone.
  if (!GTK_IS_MENU(object) || !WEBKIT_IS_WEB_VIEW(gtk_menu_get_attach_widget(GTK_MENU(object)))) return TRUE;
  nlohmann::json items = nlohmann::json::array();
  GList* children = gtk_container_get_children(GTK_CONTAINER(object));
  for (GList* at = children; at; at = at->next) {
    if (!gtk_widget_get_visible(GTK_WIDGET(at->data))) continue;
    if (GTK_IS_SEPARATOR_MENU_ITEM(at->data)) {
      items.push_back("-");
    } else if (GTK_IS_MENU_ITEM(at->data)) {
      items.push_back(shown_label(gtk_menu_item_get_label(GTK_MENU_ITEM(at->data))));
    }
  }
  g_list_free(children);
  std::ofstream(static_cast<MenuRecord*>(raw)->file, std::ios::app)
      << nlohmann::json{{"items", items}}.dump() << "\n";
  // Not inside the map: the menu is still being shown.
  g_idle_add(close_menu, g_object_ref(object));
  return TRUE;
}

}  // namespace

void record_menus_into(const std::filesystem::path& fixture_dir) {
  auto* record = new MenuRecord{fixture_dir / "menus.jsonl"};  // lives as long as the program
  g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_widget_mapped, record, nullptr);
}

}  // namespace quillora::shell
