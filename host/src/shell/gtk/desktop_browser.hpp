#pragma once
// The desktop's default browser, through GTK (which asks the desktop's portal where there is
// one, and otherwise launches the application registered for https).
#include <gtk/gtk.h>

#include <functional>

#include "shell/backend/browser_launcher.hpp"

namespace quillora::shell {

class DesktopBrowser final : public BrowserLauncher {
 public:
  // `parent`: the window the browser is opened for (nothing before there is one).
  explicit DesktopBrowser(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}
  void open(const std::string& uri) override;

 private:
  std::function<GtkWindow*()> parent_;
};

}  // namespace quillora::shell
