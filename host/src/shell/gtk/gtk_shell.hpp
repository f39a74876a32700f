#pragma once
// The GTK/WebKit shell: the web context with the private schemes (the pages, the report
// PDFs, the command bridge), the page interface script, the window "main" and GLib's loop.
// What each scheme answers and which navigations go ahead are decided outside GTK.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/dispatcher.hpp"
#include "shell/assets/asset_source.hpp"
#include "shell/backend/browser_launcher.hpp"
#include "shell/backend/desktop_shell.hpp"
#include "shell/bridge/command_router.hpp"
#include "shell/bridge/ipc_requests.hpp"
#include "shell/drawing/compositing_policy.hpp"
#include "shell/gtk/file_dialogs.hpp"
#include "shell/gtk/gtk_window.hpp"
#include "shell/gtk/main_loop_queue.hpp"
#include "shell/gtk/web_process_watch.hpp"
#include "shell/identity/app_context.hpp"
#include "shell/schemes/private_schemes.hpp"

namespace quillora::shell {

class GtkShell final : public DesktopShell, public WindowLookup, public WindowStateSource {
 public:
  // `compositing`: the drawing mode, asked for when the window's web view is made.
  GtkShell(AppState& state, Dispatcher& dispatcher, const AppContext& context, ShellSettings settings,
           std::function<Compositing()> compositing);
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // Creates and shows the window "main" with a new web view on the start page; the window's
  // set-up (the fit) follows once it is on screen. `automation`: the view is driven by WebDriver.
  WebKitWebView* create_main_window(bool automation);
  void create_main_window() override { create_main_window(false); }
  void run() override;
  // A later launch's call: the window to the front.
  void present_main_window();
  // As the window's close button; with no window, the loop ends.
  void close_main_window();

  MainWindow* main_window() const { return window_.get(); }
  WebKitWebView* main_view() const { return window_ ? window_->view() : nullptr; }
  WebKitWebContext* web_context() const { return context_; }
  WebKitUserContentManager* content_manager() const { return content_; }

  std::shared_ptr<FileDialogs> file_dialogs() override { return dialogs_; }
  void serve_pages_from(const AssetSource& assets) override { schemes_->serve_pages_from(assets); }
  void open_links_with(std::shared_ptr<BrowserLauncher> browser) override { browser_ = std::move(browser); }
  void on_window_destroyed(std::function<void()> handler) override { destroyed_ = std::move(handler); }
  void on_setup_failed(std::function<void(const std::string&)> handler) override {
    setup_failed_ = std::move(handler);
  }

  FittableWindow* find_window(std::string_view label) override;
  WindowSnapshot snapshot() override;

 private:
  // What the browser and the dialogs open over: nothing before the window or after it.
  GtkWindow* shown_window() const { return window_ ? window_->window() : nullptr; }
  static void serve_scheme(WebKitURISchemeRequest* request, gpointer self);
  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                gpointer self);
  static gboolean on_mapped(GtkWidget*, GdkEvent*, gpointer self);
  static void on_close_requested(WebKitWebView*, gpointer self);
  static void on_destroyed(GtkWidget*, gpointer self);

  AppState& state_;
  const AppContext& context_info_;
  ShellSettings settings_;
  std::function<Compositing()> compositing_;
  // GLib's own loop rather than gtk_main(), which as it ends writes the desktop's recent-files
  // list out (the constructor keeps the file dialogs' picks out of it).
  GMainLoop* loop_;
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
  std::shared_ptr<GtkFileDialogs> dialogs_;
  bool set_up_ = false;
  std::function<void()> destroyed_;
  std::function<void(const std::string&)> setup_failed_;
};

}  // namespace quillora::shell
