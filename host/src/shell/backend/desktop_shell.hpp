#pragma once
// What the start-up (shell/program/run.cpp) needs of a back end: the window's life. In order:
// `start_desktop_back_end` claims the desktop session and starts what the window will need,
// `open_display` opens the screen, `make_shell` builds the shell for the state, and the shell
// shows the window "main" and runs the loop until the window is gone. Each back end defines
// `start_desktop_back_end`; the start-up knows no other name of it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/backend/browser_launcher.hpp"
#include "shell/backend/file_dialogs.hpp"

namespace quillora {
struct AppState;   // the program's state, owned by the composition root (app/)
class Dispatcher;  // the commands (commands/)
}  // namespace quillora

namespace quillora::shell {

struct AppContext;  // the window's identity and sizes (shell/identity)
class AssetSource;  // what the page scheme serves (shell/assets)

struct ShellSettings {
  std::string start_url;                  // the embedded pages, or the development server
  std::vector<std::string> page_origins;  // the origins whose pages may call commands
  bool developer_tools = false;
  bool web_sandbox = true;  // the engine's sandbox of the web process (off only where it cannot run)
};

// The schemes, the page script, the bridge and the window "main" of one program.
// Main thread only.
class DesktopShell {
 public:
  virtual ~DesktopShell() = default;

  // The open and save dialogs, over the window "main" while there is one.
  virtual std::shared_ptr<FileDialogs> file_dialogs() = 0;

  // What the page scheme serves (the embedded files unless the test program lays its fixture
  // over them) and where links for the desktop's browser go. Set before the window is made.
  virtual void serve_pages_from(const AssetSource& assets) = 0;
  virtual void open_links_with(std::shared_ptr<BrowserLauncher> browser) = 0;

  // Runs when the set-up of the window fails; the program stops.
  virtual void on_setup_failed(std::function<void(const std::string&)> handler) = 0;
  // Runs once the window "main" has been destroyed, before the loop ends.
  virtual void on_window_destroyed(std::function<void()> handler) = 0;

  // Creates and shows the window "main" on the start page.
  virtual void create_main_window() = 0;
  // Runs the main loop until the window "main" has been destroyed. SIGTERM and SIGINT close
  // the window as its close button would, or end the loop when there is none. A later launch
  // of the program brings the window to the front.
  virtual void run() = 0;
};

class DesktopBackEnd {
 public:
  virtual ~DesktopBackEnd() = default;
  // False when there is no screen to show a window on. The toolkit takes its own arguments.
  virtual bool open_display(int& argc, char**& argv) = 0;
  // After `open_display`.
  virtual std::unique_ptr<DesktopShell> make_shell(AppState& state, Dispatcher& dispatcher,
                                                   const AppContext& context, ShellSettings settings) = 0;
};

// Called early, before the state is built: what the window will need is found meanwhile.
// `single_instance`: one program per desktop session. Nothing when another program holds the
// session: it has been asked to bring its window forward.
std::unique_ptr<DesktopBackEnd> start_desktop_back_end(bool single_instance);

}  // namespace quillora::shell
