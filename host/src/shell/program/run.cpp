#include "shell/program/run.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <openssl/ssl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/app_state.hpp"
#include "app/register_all.hpp"
#include "http/http_client.hpp"
#include "session/session_commands.hpp"
#include "shell/gtk/compositing_probe.hpp"
#include "shell/gtk/file_dialogs.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/identity/app_context.hpp"
#include "shell/program/inherited_signals.hpp"
#include "shell/program/release_environment.hpp"
#include "shell/program/single_instance.hpp"
#include "shell/program/web_sandbox.hpp"
#include "store/secret_service_store.hpp"

namespace quillora::shell {
namespace {

[[noreturn]] void stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(kStartupFailure);
}

ShellSettings shell_settings() {
#ifdef QUILLORA_DEV_SERVER
  return {std::string(kDevServerUrl), {std::string(kDevServerOrigin)}, true};
#else
  return {std::string(kStartUrl), {std::string(kPageOrigin)}, false};
#endif
}

// The event loop is GLib's own rather than gtk_main(), which as it ends writes the desktop's
// recent-files list out (gtk_shell.cpp keeps the file dialogs' picks out of it).
GMainLoop* event_loop() {
  static GMainLoop* const loop = g_main_loop_new(nullptr, FALSE);
  return loop;
}

gboolean close_on_signal(gpointer raw) {
  auto* shell = static_cast<GtkShell*>(raw);
  if (MainWindow* window = shell->main_window()) {
    gtk_widget_destroy(GTK_WIDGET(window->window()));
  } else {
    g_main_loop_quit(event_loop());
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void run(int argc, char** argv, const RunOptions& options) {
  // 0. The signals a launcher left ignored or blocked are the defaults again, before any thread
  // or child is made. No port for WebKit's remote inspector, no TLS key log, no GTK inspector
  // and no looser sandbox, whatever the environment says (the test program keeps WebDriver's
  // way in); no core file of this process or its children.
  reset_inherited_signals();
  remove_unsafe_variables(options.hooks && options.hooks->keeps_remote_inspector());
  if (!options.hooks || !options.hooks->stays_dumpable()) {
    if (auto refused = forbid_core_dumps()) stop("falha ao executar Quillora desktop: " + *refused);
  }
  // One program per desktop session: a second launch brings the first one's window forward.
  const auto instance = PrimaryInstance::claim(!options.hooks || options.hooks->single_instance());
  if (!instance) {
    std::fprintf(stderr, "Quillora desktop já está aberto: a janela aberta vem para a frente.\n");
    std::fflush(stderr);
    std::_Exit(0);
  }
  // The drawing mode is found while the rest starts (it loads the OpenGL driver); the window
  // waits for it only if it is not known by then.
  const CompositingProbe compositing = CompositingProbe::start();
  // So is whether WebKit's sandbox can run (bubblewrap tries it in a process of its own).
  WebSandboxCheck web_sandbox = WebSandboxCheck::start();

  // 1. TLS for every later connection; a second initialisation is harmless.
  OPENSSL_init_ssl(0, nullptr);

  // 2. The state. A libcurl that might send a request other than GET twice is refused first,
  // by name, rather than as a client that cannot be built.
  if (auto refused = http::resend_guard_refusal()) stop("falha ao executar Quillora desktop: " + *refused);
  auto created = AppState::create(options.api_base_url, std::make_shared<SecretServiceStore>());
  if (!created) stop("configuração inválida do Quillora desktop: " + created.error().debug());
  std::unique_ptr<AppState> state = std::move(created).value();
  if (options.hooks) options.hooks->state_built(*state);

  // 3. The shell: the state, the set-up hook, the window-event handler, the PDF scheme and
  // the command handler.
  if (!gtk_init_check(&argc, &argv))
    stop("falha ao executar Quillora desktop: não foi possível abrir a tela");
  g_set_prgname(std::string(kPackageName).c_str());
  g_set_application_name(std::string(kProductName).c_str());
  auto pool = std::make_unique<TaskPool>();
  auto dispatcher = std::make_unique<Dispatcher>(*pool);
  register_all_commands(*dispatcher, *state);
  if (options.hooks) options.hooks->commands_registered(*dispatcher);

  // 4. The application context, on a thread with an 8 MiB stack.
  auto context = build_app_context_on_own_thread(app_assets());
  if (!context) stop(context.error());

  ShellSettings settings = shell_settings();
  const auto sandbox = web_sandbox.answer();
  settings.web_sandbox = sandbox.sandbox;
  if (sandbox.note) std::fprintf(stderr, "%s\n", sandbox.note->c_str());
  settings.compositing = [compositing] { return compositing.choice(); };
  auto shell = std::make_unique<GtkShell>(*state, *dispatcher, *context, std::move(settings));
  state->dialogs = std::make_shared<GtkFileDialogs>(shell->queue(), [raw = shell.get()]() -> GtkWindow* {
    return raw->main_window() ? raw->main_window()->window() : nullptr;
  });
  shell->on_setup_failed([](const std::string& error) {
    stop("falha na configuração da janela principal do Quillora desktop: " + error);
  });
  shell->on_window_destroyed([&state = *state, hooks = options.hooks] {
    // A running dictation must not outlive its window.
    stop_active_dictation(state.dictation, true);
    if (hooks) hooks->window_destroyed(state);
    g_main_loop_quit(event_loop());
  });
  instance->on_launch([raw = shell.get()] {
    if (MainWindow* window = raw->main_window()) gtk_window_present(window->window());
  });
  g_unix_signal_add(SIGTERM, close_on_signal, shell.get());
  g_unix_signal_add(SIGINT, close_on_signal, shell.get());
  if (options.hooks) options.hooks->shell_built(*shell);

  // 5. The window "main" (unless a WebDriver session brings it), then 6. the loop.
  if (!options.hooks || !options.hooks->creates_main_window()) shell->create_main_window(false);
  g_main_loop_run(event_loop());

  // The loop has ended with the window. A session held in memory only ends with it.
  revoke_unstored_session(*state->api);
  // Tasks still running (a slow upload, a dialog that will never answer) are not waited for:
  // the process ends with the window.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace quillora::shell
