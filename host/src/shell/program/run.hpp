#pragma once
// The program's start-up, in order: an environment without debugging switches and no core
// dumps, TLS, the state, the shell with its schemes and the command bridge, the application
// context, the window "main", the event loop. Every start-up failure writes its message to
// standard error and ends the process with status 101.
#include <string_view>

#include "commands/dispatcher.hpp"

namespace quillora {
struct AppState;  // the program's state, owned by the composition root (app/)
}  // namespace quillora

namespace quillora::shell {

class DesktopShell;

// Where the test program (and only it) adds to the start-up.
class StartupHooks {
 public:
  virtual ~StartupHooks() = default;
  virtual void state_built(AppState&) {}
  virtual void commands_registered(Dispatcher&) {}
  virtual void shell_built(DesktopShell&) {}
  // True: the hooks create the window themselves (a WebDriver session brings its own view).
  virtual bool creates_main_window() { return false; }
  // True: WebKit may open the remote inspector its environment names (WebDriver's way in).
  virtual bool keeps_remote_inspector() { return false; }
  // True: the process may be dumped and traced (the benchmarks read its memory from /proc).
  virtual bool stays_dumpable() { return false; }
  // False: any number may run at once (the window tests start many on one session bus).
  virtual bool single_instance() { return true; }
  virtual void window_destroyed(AppState&) {}
};

struct RunOptions {
  std::string_view api_base_url;
  StartupHooks* hooks = nullptr;
};

inline constexpr int kStartupFailure = 101;

[[noreturn]] void run(int argc, char** argv, const RunOptions& options);

}  // namespace quillora::shell
