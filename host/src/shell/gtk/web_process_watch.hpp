#pragma once
// The main view's web process, watched: when it ends under the window (WebKit's
// "web-process-terminated": a crash, a kill, a memory limit), the start page is loaded again
// in the same view, which starts a new web process; when it keeps ending, a dialog says so
// and closing it closes the window.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "page_keep/page_keep.hpp"
#include "shell/backend/reloadable_page.hpp"
#include "shell/window/web_process_restarts.hpp"

namespace quillora::shell {

class WebProcessWatch final : public ReloadablePage {
 public:
  WebProcessWatch(WebKitWebView* view, GtkWindow* window, std::string start_url, PageKeep& keep);
  ~WebProcessWatch() override;
  WebProcessWatch(const WebProcessWatch&) = delete;
  WebProcessWatch& operator=(const WebProcessWatch&) = delete;

  void load_page_again() override;
  void show_page_lost(std::string_view message) override;

 private:
  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static gboolean load_later(gpointer self);

  WebKitWebView* view_;
  GtkWindow* window_;
  std::string start_url_;
  WebProcessRestarts restarts_;
  gulong handler_ = 0;
  guint pending_load_ = 0;
};

}  // namespace quillora::shell
