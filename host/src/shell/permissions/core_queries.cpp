/*
 * Turns a core command name into a JSON answer or a refusal. answer_core_command strips the group
 * prefix, compares identity names directly and looks window names up in a table of small
 * functions, which build their JSON from one WindowSnapshot. The helpers at the top fix the JSON
 * shape of sizes, positions and monitors, so the queries share the same keys.
 */
#include "shell/permissions/core_queries.hpp"

#include <functional>
#include <utility>

#include "shell/identity/app_identity.hpp"

namespace quillora::shell {
namespace {

using nlohmann::json;

// The outer braces hold pairs whose first element is a string, which nlohmann reads as an object
// rather than an array.
json size_json(const PixelSize& s) { return {{"width", s.width}, {"height", s.height}}; }
json position_json(const PixelPosition& p) { return {{"x", p.x}, {"y", p.y}}; }

// No monitor gives JSON null in place of the object; a monitor without a name keeps its "name"
// key, with null as the value.
json monitor_json(const std::optional<MonitorInfo>& monitor) {
  if (!monitor) return nullptr;
  return {{"name", monitor->name ? json(*monitor->name) : json(nullptr)},
          {"position", position_json(monitor->position)},
          {"size", size_json(monitor->size)},
          {"workArea",
           {{"position", position_json(monitor->work_position)}, {"size", size_json(monitor->work_size)}}},
          {"scaleFactor", monitor->scale_factor}};
}

using Query = std::function<json(const WindowSnapshot&)>;

// Built on the first call and kept for later ones. The names are views of string literals, so they
// stay valid as long as the table.
const std::vector<std::pair<std::string_view, Query>>& window_queries() {
  static const std::vector<std::pair<std::string_view, Query>> queries = {
      {"inner_size", [](const WindowSnapshot& w) { return size_json(w.inner_size); }},
      {"outer_size", [](const WindowSnapshot& w) { return size_json(w.outer_size); }},
      {"inner_position", [](const WindowSnapshot& w) { return position_json(w.inner_position); }},
      {"outer_position", [](const WindowSnapshot& w) { return position_json(w.outer_position); }},
      {"scale_factor", [](const WindowSnapshot& w) { return json(w.scale_factor); }},
      {"title", [](const WindowSnapshot& w) { return json(w.title); }},
      // The window and its pages are always light, whatever the desktop's colour mode.
      {"theme", [](const WindowSnapshot&) { return json("light"); }},
      {"is_focused", [](const WindowSnapshot& w) { return json(w.focused); }},
      {"is_fullscreen", [](const WindowSnapshot& w) { return json(w.fullscreen); }},
      {"is_maximized", [](const WindowSnapshot& w) { return json(w.maximized); }},
      {"is_minimized", [](const WindowSnapshot& w) { return json(w.minimized); }},
      {"is_visible", [](const WindowSnapshot& w) { return json(w.visible); }},
      {"is_decorated", [](const WindowSnapshot& w) { return json(w.decorated); }},
      {"is_resizable", [](const WindowSnapshot& w) { return json(w.resizable); }},
      {"is_closable", [](const WindowSnapshot& w) { return json(w.closable); }},
      {"is_minimizable", [](const WindowSnapshot& w) { return json(w.minimizable); }},
      {"is_maximizable", [](const WindowSnapshot& w) { return json(w.maximizable); }},
      {"is_always_on_top", [](const WindowSnapshot& w) { return json(w.always_on_top); }},
      {"is_enabled", [](const WindowSnapshot& w) { return json(w.enabled); }},
      {"current_monitor", [](const WindowSnapshot& w) { return monitor_json(w.current_monitor); }},
      {"primary_monitor", [](const WindowSnapshot& w) { return monitor_json(w.primary_monitor); }},
      {"available_monitors",
       [](const WindowSnapshot& w) {
         // Made an array explicitly: a default json is null, and with no monitors the answer would
         // be null instead of [].
         json list = json::array();
         for (const auto& m : w.monitors) list.push_back(monitor_json(m));
         return list;
       }},
  };
  return queries;
}

}  // namespace

Outcome answer_core_command(std::string_view command, WindowStateSource& window) {
  constexpr std::string_view kApp = "plugin:app|", kWindow = "plugin:window|";
  if (command.substr(0, kApp.size()) == kApp) {
    const auto name = command.substr(kApp.size());
    if (name == "name") return answer(std::string(kProductName));
    if (name == "version") return answer(std::string(kVersion));
    if (name == "identifier") return answer(std::string(kIdentifier));
  }
  if (command.substr(0, kWindow.size()) == kWindow) {
    const auto name = command.substr(kWindow.size());
    for (const auto& [query_name, query] : window_queries()) {
      // The snapshot is taken only once a name has matched, so an unknown command never asks the
      // window for its state.
      if (query_name == name) return answer(query(window.snapshot()));
    }
  }
  // An app name that matched nothing falls through to here as well, such as
  // "plugin:app|bundle_type", which the permission table grants.
  return Refusal::bridge_text("Command " + std::string(command) + " is not offered by this shell");
}

}  // namespace quillora::shell
