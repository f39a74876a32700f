// The release program under Xvfb, started as a physician's desktop might start it: with
// WebKit's remote-inspector variables left in its environment, it still opens no port, so no
// local process can reach its page.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/webdriver_session.hpp"
#include "support/file_bytes.hpp"
#include "support/process_tree.hpp"

namespace quillora::testing {
namespace {

namespace fs = std::filesystem;

bool any_named(const std::vector<pid_t>& pids, std::string_view prefix) {
  for (const pid_t pid : pids) {
    if (read_file("/proc/" + std::to_string(pid) + "/comm").starts_with(prefix)) return true;
  }
  return false;
}

// The TCP ports on which any of these processes listens.
std::set<unsigned> listening_ports(const std::vector<pid_t>& pids) {
  std::set<std::string> sockets;
  for (const pid_t pid : pids) {
    std::error_code ignored;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
      const std::string target = fs::read_symlink(fd.path(), ignored).string();
      if (target.starts_with("socket:[")) sockets.insert(target.substr(8, target.size() - 9));
    }
  }
  std::set<unsigned> ports;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::istringstream lines(read_file(table));
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      if (state == "0A" && sockets.count(inode)) {
        ports.insert(static_cast<unsigned>(std::stoul(local.substr(local.find(':') + 1), nullptr, 16)));
      }
    }
  }
  return ports;
}

bool accepts_connections(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

TEST(ReleaseProgramTest, OpensNoRemoteInspectorPortWhateverItsEnvironmentSays) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
  const int http_port = free_loopback_port();
  int inspector_port = free_loopback_port();
  while (inspector_port == http_port) inspector_port = free_loopback_port();
  const fs::path log =
      fs::path(::testing::TempDir()) / ("quillora-release-" + std::to_string(getpid()) + ".log");

  const pid_t program = fork();
  if (program == 0) {
    setenv("WEBKIT_INSPECTOR_HTTP_SERVER", ("127.0.0.1:" + std::to_string(http_port)).c_str(), 1);
    setenv("WEBKIT_INSPECTOR_SERVER", ("127.0.0.1:" + std::to_string(inspector_port)).c_str(), 1);
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
    // A bus without a Secret Service: the program finds no stored session and asks the service
    // nothing, whatever listens on its compiled-in address.
    if (const char* bare = std::getenv("QUILLORA_TEST_BARE_BUS")) setenv("DBUS_SESSION_BUS_ADDRESS", bare, 1);
    if (FILE* out = std::freopen(log.c_str(), "w", stdout)) dup2(fileno(out), STDERR_FILENO);
    execl(QUILLORA_RELEASE_BINARY, QUILLORA_RELEASE_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(program, 0);

  // WebKit reads the variables when its first web context is made, before it starts the web
  // process that loads the page: once that process is there, a port would be open.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool started = false;
  while (!started && std::chrono::steady_clock::now() < deadline && waitpid(program, nullptr, WNOHANG) == 0) {
    started = any_named(process_tree(program), "WebKitWebProces");
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(started) << "the program did not start its web process: " << read_file(log);
  if (started) {
    EXPECT_EQ(listening_ports(process_tree(program)), std::set<unsigned>{});
    EXPECT_FALSE(accepts_connections(http_port)) << "the inspector's HTTP server listens";
    EXPECT_FALSE(accepts_connections(inspector_port)) << "the inspector server listens";
  }

  kill(program, SIGTERM);  // the program closes its window and ends
  int status = 0;
  waitpid(program, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(log);
  fs::remove(log);
}

}  // namespace
}  // namespace quillora::testing
