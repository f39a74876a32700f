/*
 * Runs a throwaway bubblewrap child at start-up and later turns its outcome into a verdict on the
 * web process's sandbox. start settles the verdict at once if a program is missing; otherwise
 * start_trial spawns the child and returns without waiting, leaving its pid, start time and limit
 * in the check. answer then polls that child, reaps it and keeps the result for later calls.
 */
#include "shell/program/web_sandbox.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace quillora::shell {
namespace {

WebSandboxCheck::Answer refused(const std::string& why) {
  return {false, "Quillora desktop sem o isolamento do processo web: " + why};
}

WebSandboxCheck::Answer inconclusive(const std::string& what) {
  return {true,
          "Quillora desktop: o teste do isolamento do processo web " + what + "; o isolamento segue ligado"};
}

}  // namespace

WebSandboxCheck WebSandboxCheck::start() {
  for (const char* program : {kBubblewrap, kDbusProxy}) {
    if (access(program, X_OK) != 0) {
      WebSandboxCheck check;
      // With the answer already set, pid_ stays -1 and answer returns before it reaches waitpid.
      check.answer_ = refused(std::string(program) + " não está instalado");
      return check;
    }
  }
  // The namespaces the web process gets, tried on a program that does nothing.
  return start_trial({kBubblewrap, "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev", "--unshare-all",
                      "--die-with-parent", "true"});
}

WebSandboxCheck WebSandboxCheck::start_trial(const std::vector<std::string>& argv,
                                             std::chrono::milliseconds limit) {
  WebSandboxCheck check;
  check.limit_ = limit;
  // The pointers borrow the strings of argv, which outlive the spawn call; argv must not be empty,
  // since its first element names the program.
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // Its complaint goes nowhere. It starts with every signal at its default and none blocked,
  // whatever this process inherited: a SIGCHLD ignored by the launcher would leave bubblewrap
  // waiting for its own child for ever.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, and it does not search PATH.
  const int spawned = posix_spawn(&pid, args.front(), &files, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    check.answer_ = inconclusive("não pôde ser iniciado");
  } else {
    check.pid_ = pid;
    check.started_ = std::chrono::steady_clock::now();
  }
  return check;
}

WebSandboxCheck::Answer WebSandboxCheck::answer() {
  if (answer_) return *answer_;
  int status = 0;
  pid_t waited = 0;
  const auto deadline = started_ + limit_;
  // The deadline counts from the spawn, not from this call. waitpid runs before the clock is read,
  // so a child that ended long ago is still collected when the answer is asked for after the
  // limit.
  while ((waited = waitpid(pid_, &status, WNOHANG)) == 0 || (waited < 0 && errno == EINTR)) {
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (waited == 0) {
    kill(pid_, SIGKILL);
    // SIGKILL cannot be ignored, so this blocking wait ends soon and leaves no zombie behind.
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    answer_ = inconclusive("não terminou a tempo");
  } else if (waited < 0) {
    answer_ = inconclusive("não pôde ser acompanhado");
  } else if (!WIFEXITED(status)) {
    answer_ = inconclusive("foi interrompido");
  } else if (WEXITSTATUS(status) != 0) {
    answer_ = refused(std::string(kBubblewrap) + " não pôde criar os namespaces do processo web");
  } else {
    answer_ = Answer{};
  }
  // The child is reaped and its pid may be reused, so it must not be waited for or killed again.
  pid_ = -1;
  return *answer_;
}

}  // namespace quillora::shell
