#pragma once
// Whether WebKit's sandbox of the web process can run here. WebKit runs the web process under
// bubblewrap and its buses through xdg-dbus-proxy; where bubblewrap cannot make namespaces (a
// kernel or container that refuses them to the user) or either program is missing, WebKit
// aborts the whole program the moment it starts its first web process. The program then runs
// without the sandbox, as WebKit itself does in a container it knows, and says so.
#include <optional>
#include <string>

namespace quillora::shell {

inline constexpr const char* kBubblewrap = "/usr/bin/bwrap";
inline constexpr const char* kDbusProxy = "/usr/bin/xdg-dbus-proxy";

// Nothing when the sandbox can run; otherwise why not (for standard error).
std::optional<std::string> web_sandbox_refusal();

}  // namespace quillora::shell
