// The GTK back end's part of the test program: WebDriver's sessions, the moment the page is
// ready, the file dialogs answered from the fixture, the context menus recorded, the probe.
#include "shell/backend/window_automation.hpp"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "shell/automation/fixture_files.hpp"
#include "shell/gtk/automation/automation_file_dialogs.hpp"
#include "shell/gtk/automation/automation_menus.hpp"
#include "shell/gtk/automation/automation_probe.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/identity/app_identity.hpp"

namespace quillora::shell {
namespace {

constexpr std::string_view kReadyHandler = "quilloraAutomation";
// Added at document start, so the listener is in place before DOMContentLoaded fires.
constexpr const char* kReadyScript =
    "document.addEventListener('DOMContentLoaded', () => "
    "window.webkit.messageHandlers.quilloraAutomation.postMessage('ready'));";

struct ReadyTarget {
  std::filesystem::path file;
  // The script runs again on each page load and posts again; this keeps the time of the first one
  // only.
  bool written = false;
};

void on_ready(WebKitUserContentManager*, gpointer, gpointer raw) {
  auto* target = static_cast<ReadyTarget*>(raw);
  if (target->written) return;
  target->written = true;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // One count of nanoseconds: 12 s and 345 ns give 12000000345. The seconds are widened to 64 bits
  // before the multiplication, which would overflow 32. The monotonic clock does not jump when the
  // system time is set.
  write_fixture_file(target->file, std::to_string(std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec));
}

// Answers WebDriver's request for a view: the main window's view if there is one already,
// otherwise the view of a main window created now.
WebKitWebView* create_view_for_session(WebKitAutomationSession*, gpointer raw) {
  auto* shell = static_cast<GtkShell*>(raw);
  if (WebKitWebView* view = shell->main_view()) return view;
  return shell->create_main_window(true);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer shell) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(kProductName).c_str());
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The shell travels on as the signal's data, a bare pointer, so it must outlive the session.
  g_signal_connect(session, "create-web-view", G_CALLBACK(create_view_for_session), shell);
}

}  // namespace

void automate_window(DesktopShell& desktop, const std::optional<std::filesystem::path>& fixture_dir) {
  // This back end makes no other shell (gtk_back_end.cpp).
  auto& shell = static_cast<GtkShell&>(desktop);
  webkit_web_context_set_automation_allowed(shell.web_context(), TRUE);
  g_signal_connect(shell.web_context(), "automation-started", G_CALLBACK(on_automation_started), &shell);
  // Without a fixture folder only WebDriver's sessions are set up: no dialog is answered, no menu
  // recorded and no script added.
  if (!fixture_dir) return;
  answer_file_dialogs_from(*fixture_dir);
  record_menus_into(*fixture_dir);
  WebKitUserContentManager* content = shell.content_manager();
  // The handler's name is spelled three times, here through kReadyHandler, in the signal's detail
  // below and inside kReadyScript; if one differs, the ready message never arrives.
  webkit_user_content_manager_register_script_message_handler(content, std::string(kReadyHandler).c_str());
  auto* target = new ReadyTarget{*fixture_dir / "ready"};  // lives as long as the program
  g_signal_connect(content, "script-message-received::quilloraAutomation", G_CALLBACK(on_ready), target);
  WebKitUserScript* script =
      webkit_user_script_new(kReadyScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  // User scripts run in pages as they load, so this has to come before the page whose readiness is
  // awaited.
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  run_probe_from(content, *fixture_dir);
}

}  // namespace quillora::shell
