#include "shell/gtk/single_instance.hpp"

#include <cstdio>
#include <string>

#include "shell/identity/app_identity.hpp"

namespace quillora::shell {

std::unique_ptr<PrimaryInstance> PrimaryInstance::claim(bool unique) {
  std::unique_ptr<PrimaryInstance> primary(new PrimaryInstance());
  if (!unique) return primary;
  primary->application_ = g_application_new(std::string(kIdentifier).c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(primary->application_, "activate", G_CALLBACK(&PrimaryInstance::activated), primary.get());
  GError* error = nullptr;
  // Without a session bus GLib registers nothing and says it is the primary instance.
  if (!g_application_register(primary->application_, nullptr, &error)) {
    std::fprintf(stderr, "Quillora desktop: o registro no barramento da sessão falhou (%s)\n",
                 error ? error->message : "sem motivo");
    g_clear_error(&error);
    return primary;
  }
  if (g_application_get_is_remote(primary->application_)) {
    // The first instance presents its window; the call is sent before this one ends.
    g_application_activate(primary->application_);
    if (GDBusConnection* bus = g_application_get_dbus_connection(primary->application_)) {
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
    return nullptr;
  }
  return primary;
}

PrimaryInstance::~PrimaryInstance() {
  if (application_) g_object_unref(application_);
}

void PrimaryInstance::on_launch(std::function<void()> show) { show_ = std::move(show); }

void PrimaryInstance::activated(GApplication*, gpointer self) {
  auto* primary = static_cast<PrimaryInstance*>(self);
  if (primary->show_) primary->show_();
}

}  // namespace quillora::shell
