#include "shell/program/run.hpp"

#include <openssl/ssl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/app_state.hpp"
#include "app/register_all.hpp"
#include "http/http_client.hpp"
#include "session/session_commands.hpp"
#include "shell/backend/desktop_shell.hpp"
#include "shell/identity/app_context.hpp"
#include "shell/program/inherited_signals.hpp"
#include "shell/program/release_environment.hpp"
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
  // The back end begins finding the drawing mode here, while the rest starts.
  const auto back_end = start_desktop_back_end(!options.hooks || options.hooks->single_instance());
  if (!back_end) {
    std::fprintf(stderr, "Quillora desktop já está aberto: a janela aberta vem para a frente.\n");
    std::fflush(stderr);
    std::_Exit(0);
  }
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
  if (!back_end->open_display(argc, argv))
    stop("falha ao executar Quillora desktop: não foi possível abrir a tela");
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
  const std::unique_ptr<DesktopShell> shell =
      back_end->make_shell(*state, *dispatcher, *context, std::move(settings));
  state->dialogs = shell->file_dialogs();
  shell->on_setup_failed([](const std::string& error) {
    stop("falha na configuração da janela principal do Quillora desktop: " + error);
  });
  shell->on_window_destroyed([&state = *state, hooks = options.hooks] {
    // A running dictation must not outlive its window.
    stop_active_dictation(state.dictation, true);
    if (hooks) hooks->window_destroyed(state);
  });
  if (options.hooks) options.hooks->shell_built(*shell);

  // 5. The window "main" (unless a WebDriver session brings it), then 6. the loop, until the
  // window has gone.
  if (!options.hooks || !options.hooks->creates_main_window()) shell->create_main_window();
  shell->run();

  // The loop has ended with the window. A session held in memory only ends with it.
  revoke_unstored_session(*state->api);
  // Tasks still running (a slow upload, a dialog that will never answer) are not waited for:
  // the process ends with the window.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace quillora::shell
