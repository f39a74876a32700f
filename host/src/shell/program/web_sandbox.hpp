#pragma once
// Whether WebKit's sandbox of the web process can run here. WebKit runs the web process under
// bubblewrap and its buses through xdg-dbus-proxy; where bubblewrap cannot make namespaces (a
// kernel or container that refuses them to the user) or either program is missing, WebKit
// aborts the whole program the moment it starts its first web process. The program then runs
// without the sandbox, as WebKit itself does in a container it knows, and says so.
#include <sys/types.h>

#include <optional>
#include <string>

namespace quillora::shell {

inline constexpr const char* kBubblewrap = "/usr/bin/bwrap";
inline constexpr const char* kDbusProxy = "/usr/bin/xdg-dbus-proxy";

// The check, begun at start-up: bubblewrap tries the namespaces (some 15 to 30 ms) while the
// rest of the program starts, and is asked for its answer once the web context is to be made.
class WebSandboxCheck {
 public:
  static WebSandboxCheck start();
  // Nothing when the sandbox can run; otherwise why not (for standard error). Waits for
  // bubblewrap, the first time.
  std::optional<std::string> refusal();

 private:
  pid_t pid_ = -1;
  std::optional<std::string> refused_;
};

}  // namespace quillora::shell
