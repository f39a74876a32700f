#pragma once
// The GTK/WebKit shell: the web context with the private schemes (the pages, the report
// PDFs, the command bridge), the page interface script, and the window "main". What each
// scheme answers and which navigations go ahead are decided outside GTK.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/dispatcher.hpp"
#include "shell/assets/asset_source.hpp"
#include "shell/backend/browser_launcher.hpp"
#include "shell/bridge/command_router.hpp"
#include "shell/bridge/ipc_requests.hpp"
#include "shell/drawing/compositing_policy.hpp"
#include "shell/gtk/gtk_window.hpp"
#include "shell/gtk/main_loop_queue.hpp"
#include "shell/gtk/web_process_watch.hpp"
#include "shell/identity/app_context.hpp"
#include "shell/schemes/private_schemes.hpp"

namespace quillora {
struct AppState;  // the program's state, owned by the composition root (app/)
}  // namespace quillora

namespace quillora::shell {

struct ShellSettings {
  std::string start_url;                  // the embedded pages, or the development server
  std::vector<std::string> page_origins;  // the origins whose pages may call commands
  bool developer_tools = false;
  bool web_sandbox = true;  // WebKit's sandbox of the web process (off only where it cannot run)
  // The drawing mode, asked for when the window's web view is made (unset: the engine decides).
  std::function<Compositing()> compositing;
};

class GtkShell final : public WindowLookup, public WindowStateSource {
 public:
  GtkShell(AppState& state, Dispatcher& dispatcher, const AppContext& context, ShellSettings settings);
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // Creates and shows the window "main" with a new web view on the start page; the window's
  // set-up (the fit) follows once it is on screen. `automation`: the view is driven by WebDriver.
  WebKitWebView* create_main_window(bool automation);

  MainWindow* main_window() const { return window_.get(); }
  WebKitWebView* main_view() const { return window_ ? window_->view() : nullptr; }
  WebKitWebContext* web_context() const { return context_; }
  WebKitUserContentManager* content_manager() const { return content_; }
  MainLoopQueue& queue() { return queue_; }
  AppState& state() { return state_; }

  // What the page scheme serves (the embedded asset set unless the test program lays its
  // fixture over it) and where an https link that asks for a new window goes (the desktop's
  // browser unless a test records it). Set before the window is created.
  void serve_pages_from(const AssetSource& assets) { schemes_->serve_pages_from(assets); }
  void open_links_with(std::shared_ptr<BrowserLauncher> browser) { browser_ = std::move(browser); }

  // Runs when the window "main" has been destroyed (before the loop ends).
  void on_window_destroyed(std::function<void()> handler) { destroyed_ = std::move(handler); }
  // Runs when the set-up of the window fails; the program stops.
  void on_setup_failed(std::function<void(const std::string&)> handler) {
    setup_failed_ = std::move(handler);
  }

  FittableWindow* find_window(std::string_view label) override;
  WindowSnapshot snapshot() override;

 private:
  static void serve_scheme(WebKitURISchemeRequest* request, gpointer self);
  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                gpointer self);
  static gboolean on_mapped(GtkWidget*, GdkEvent*, gpointer self);
  static void on_close_requested(WebKitWebView*, gpointer self);
  static void on_destroyed(GtkWidget*, gpointer self);

  AppState& state_;
  const AppContext& context_info_;
  ShellSettings settings_;
  MainLoopQueue queue_;
  WebKitWebContext* context_;
  WebKitUserContentManager* content_;
  WebKitSettings* web_settings_;
  CommandRouter router_;
  std::unique_ptr<IpcRequests> ipc_;
  std::unique_ptr<PrivateSchemes> schemes_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<WebProcessWatch> web_process_;  // the page loaded again when its process ends
  std::shared_ptr<BrowserLauncher> browser_;
  bool set_up_ = false;
  std::function<void()> destroyed_;
  std::function<void(const std::string&)> setup_failed_;
};

}  // namespace quillora::shell
