#include "shell/program/web_sandbox.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace quillora::shell {

WebSandboxCheck WebSandboxCheck::start() {
  WebSandboxCheck check;
  for (const char* program : {kBubblewrap, kDbusProxy}) {
    if (access(program, X_OK) != 0) {
      check.refused_ = std::string(program) + " não está instalado";
      return check;
    }
  }
  // The namespaces the web process gets, tried on a program that does nothing; bubblewrap's own
  // complaint goes nowhere.
  const char* const argv[] = {
      kBubblewrap,     "--ro-bind",         "/",    "/",    "--proc", "/proc", "--dev", "/dev",
      "--unshare-all", "--die-with-parent", "true", nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, kBubblewrap, &files, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    check.refused_ = std::string(kBubblewrap) + " não pôde ser executado";
  } else {
    check.pid_ = pid;
  }
  return check;
}

std::optional<std::string> WebSandboxCheck::refusal() {
  if (pid_ > 0) {
    int status = 0;
    pid_t waited = 0;
    while ((waited = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      refused_ = std::string(kBubblewrap) + " não pôde criar os namespaces do processo web";
    }
  }
  return refused_;
}

}  // namespace quillora::shell
