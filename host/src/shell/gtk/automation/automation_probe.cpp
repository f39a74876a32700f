/*
 * Puts a script from the fixture folder into the page and appends each text it posts to a file.
 * The message handler is connected and registered before the script is added, so the script finds
 * its channel as soon as it runs.
 */
#include "shell/gtk/automation/automation_probe.hpp"

#include <fstream>
#include <sstream>

namespace quillora::shell {
namespace {

struct ProbeRecord {
  std::filesystem::path file;
};

void on_probe_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer raw) {
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  // The temporary stream closes at the end of the statement, so each line is in the file before
  // the next message is handled.
  std::ofstream(static_cast<ProbeRecord*>(raw)->file, std::ios::app) << (text ? text : "") << "\n";
  g_free(text);
}

}  // namespace

void run_probe_from(WebKitUserContentManager* content, const std::filesystem::path& fixture_dir) {
  std::ifstream in(fixture_dir / "probe.js", std::ios::binary);
  if (!in) return;
  std::ostringstream source;
  source << in.rdbuf();
  auto* record = new ProbeRecord{fixture_dir / "probe.jsonl"};  // lives as long as the program
  g_signal_connect(content, "script-message-received::quilloraProbe", G_CALLBACK(on_probe_message), record);
  webkit_user_content_manager_register_script_message_handler(content, "quilloraProbe");
  WebKitUserScript* script =
      webkit_user_script_new(source.str().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace quillora::shell
