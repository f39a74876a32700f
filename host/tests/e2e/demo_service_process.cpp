/*
 * Launches the service binary as a child process with its standard output on a pipe, and takes the
 * first line it prints as the sign that it is ready. A start that prints anything else, ends or
 * stays silent is stopped and reaped before another port is tried, up to three in all. On success
 * the returned object owns the process, and its destructor ends it.
 */
#include "e2e/demo_service_process.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "shell/webdriver_session.hpp"

namespace quillora::testing {
namespace {

// The first line the program writes ("listening on URL"), or empty when it ends or stays
// silent for `patience`.
std::string first_line(int fd, std::chrono::milliseconds patience) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (line.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The time left is cut to whole milliseconds and worked out anew each round, so output
    // arriving in pieces cannot stretch the wait.
    if (left.count() <= 0) return {};
    pollfd ready{fd, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check, which decides whether to
    // give up.
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return {};
    line.append(buffer, static_cast<std::size_t>(n));
  }
  return line.substr(0, line.find('\n'));
}

}  // namespace

std::unique_ptr<DemoServiceProcess> DemoServiceProcess::start(const std::string& binary, std::string& error,
                                                              const std::vector<std::string>& arguments) {
  // A port found free may be taken before the service binds it; then another one is tried.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string port = std::to_string(free_loopback_port());
    std::vector<const char*> argv{binary.c_str(), "--port", port.c_str()};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) break;
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execv(binary.c_str(), const_cast<char* const*>(argv.data()));
      // Reached only when execv fails; _exit skips the exit handlers and buffered output copied
      // from the parent.
      _exit(127);
    }
    // While the parent held this end open, a child that died would give no end of file, and the
    // read would wait out the full ten seconds.
    close(out[1]);
    const std::string line = first_line(out[0], std::chrono::seconds(10));
    close(out[0]);
    const std::string expected = "listening on http://127.0.0.1:" + port;
    if (pid > 0 && line.starts_with(expected)) {
      std::unique_ptr<DemoServiceProcess> service(new DemoServiceProcess());
      service->pid_ = pid;
      service->base_url_ = line.substr(line.find("http://"));
      return service;
    }
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    error = "the demo service did not come up on port " + port + (line.empty() ? "" : ": " + line);
  }
  // Still empty when the first pipe could not be made.
  if (error.empty()) error = "could not start " + binary;
  return nullptr;
}

DemoServiceProcess::~DemoServiceProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace quillora::testing
