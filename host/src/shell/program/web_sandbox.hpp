#pragma once
// Whether WebKit's sandbox of the web process can run here. WebKit runs the web process under
// bubblewrap and its buses through xdg-dbus-proxy; where bubblewrap cannot make namespaces (a
// kernel or container that refuses them to the user) or either program is missing, WebKit
// aborts the whole program the moment it starts its first web process. The program then runs
// without the sandbox, as WebKit itself does in a container it knows, and says so.
//
// Only a plain answer turns the sandbox off: bubblewrap ran and exited refusing. A trial that
// was killed, outlived its time or could not be waited for proves nothing, and the sandbox
// stays on (WebKit then reports for itself if it truly cannot run).
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillora::shell {

inline constexpr const char* kBubblewrap = "/usr/bin/bwrap";
inline constexpr const char* kDbusProxy = "/usr/bin/xdg-dbus-proxy";

// The trial takes some 15 to 30 ms; a machine that holds it back this long is not answering.
inline constexpr std::chrono::milliseconds kSandboxTrialLimit{3000};

// The check, begun at start-up: bubblewrap tries the namespaces while the rest of the program
// starts, and is asked for its answer once the web context is to be made.
class WebSandboxCheck {
 public:
  struct Answer {
    bool sandbox = true;              // whether the web process runs under WebKit's sandbox
    std::optional<std::string> note;  // the line for standard error, if any
  };

  static WebSandboxCheck start();
  // Any trial program (argv[0] a path): its exit status 0 means it can run.
  static WebSandboxCheck start_trial(const std::vector<std::string>& argv,
                                     std::chrono::milliseconds limit = kSandboxTrialLimit);
  // Waits for the trial, the first time, at most its limit.
  Answer answer();

 private:
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point started_;
  std::chrono::milliseconds limit_ = kSandboxTrialLimit;
  std::optional<Answer> answer_;
};

}  // namespace quillora::shell
