// The GTK/WebKit back end as the start-up meets it: GApplication's uniqueness on the session
// bus, the drawing mode's probe, GTK's display, and the shell.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <memory>
#include <string>

#include "shell/backend/desktop_shell.hpp"
#include "shell/gtk/compositing_probe.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/single_instance.hpp"
#include "shell/identity/app_identity.hpp"

namespace quillora::shell {
namespace {

gboolean close_on_signal(gpointer shell) {
  static_cast<GtkShell*>(shell)->close_main_window();
  return G_SOURCE_CONTINUE;
}

class GtkBackEnd final : public DesktopBackEnd {
 public:
  GtkBackEnd(std::unique_ptr<PrimaryInstance> instance, CompositingProbe compositing)
      : instance_(std::move(instance)), compositing_(std::move(compositing)) {}

  bool open_display(int& argc, char**& argv) override {
    if (!gtk_init_check(&argc, &argv)) return false;
    g_set_prgname(std::string(kPackageName).c_str());
    g_set_application_name(std::string(kProductName).c_str());
    return true;
  }

  std::unique_ptr<DesktopShell> make_shell(AppState& state, Dispatcher& dispatcher, const AppContext& context,
                                           ShellSettings settings) override {
    auto shell = std::make_unique<GtkShell>(state, dispatcher, context, std::move(settings),
                                            [probe = compositing_] { return probe.choice(); });
    instance_->on_launch([raw = shell.get()] { raw->present_main_window(); });
    g_unix_signal_add(SIGTERM, close_on_signal, shell.get());
    g_unix_signal_add(SIGINT, close_on_signal, shell.get());
    return shell;
  }

 private:
  std::unique_ptr<PrimaryInstance> instance_;
  // Begun with the back end: it loads the OpenGL driver while the rest starts, and the window
  // waits for it only if it is not known by then.
  CompositingProbe compositing_;
};

}  // namespace

std::unique_ptr<DesktopBackEnd> start_desktop_back_end(bool single_instance) {
  auto instance = PrimaryInstance::claim(single_instance);
  if (!instance) return nullptr;
  return std::make_unique<GtkBackEnd>(std::move(instance), CompositingProbe::start());
}

}  // namespace quillora::shell
