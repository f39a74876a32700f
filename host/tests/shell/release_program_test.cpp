// The release program under Xvfb, started as a physician's desktop might start it: with
// WebKit's remote-inspector variables, a TLS key log, GTK's inspector and core files asked for
// in its environment and limits, it still opens no port, writes no key, shows no inspector and
// cannot be dumped; its web process runs confined by WebKit's sandbox, and nothing of WebKit's
// reaches the program's folders.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/shown_windows.hpp"
#include "shell/webdriver_session.hpp"
#include "support/file_bytes.hpp"
#include "support/process_confinement.hpp"
#include "support/process_tree.hpp"
#include "support/refused_namespaces.hpp"

namespace quillora::testing {
namespace {

namespace fs = std::filesystem;
using Environment = std::vector<std::pair<std::string, std::string>>;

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

// One run of the release program, its XDG folders of its own, core files allowed by its
// limits, no right to trace other processes (as on a desktop), and `environment` added to what
// it inherits; `namespaces` false: it may make none. Ended with SIGTERM, after which it must
// have closed cleanly. `launcher_signals`: started as a launcher that leaves SIGCHLD and SIGPIPE
// ignored and SIGTERM blocked across exec.
class ReleaseRun {
 public:
  explicit ReleaseRun(const Environment& environment, bool namespaces = true, bool launcher_signals = false,
                      const std::string& name = "release")
      : home_(fs::path(::testing::TempDir()) / ("quillora-" + name + "-" + std::to_string(getpid()))) {
    fs::remove_all(home_);
    for (const char* folder : {"cache", "data", "config", "state"}) fs::create_directories(home_ / folder);
    log_ = home_ / "program.log";
    pid_ = fork();
    if (pid_ == 0) {
      const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
      setrlimit(RLIMIT_CORE, &unlimited);
      give_up_tracing();
      if (!namespaces && !refuse_namespaces()) _exit(126);
      if (launcher_signals) {
        signal(SIGCHLD, SIG_IGN);
        signal(SIGPIPE, SIG_IGN);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
      }
      setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
      setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
      setenv("XDG_STATE_HOME", (home_ / "state").c_str(), 1);
      setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
      // A bus without a Secret Service: the program finds no stored session and asks the
      // service nothing, whatever listens on its compiled-in address.
      if (const char* bare = std::getenv("QUILLORA_TEST_BARE_BUS"))
        setenv("DBUS_SESSION_BUS_ADDRESS", bare, 1);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      if (FILE* out = std::freopen(log_.c_str(), "w", stdout)) dup2(fileno(out), STDERR_FILENO);
      execl(QUILLORA_RELEASE_BINARY, QUILLORA_RELEASE_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ReleaseRun(const ReleaseRun&) = delete;
  ReleaseRun& operator=(const ReleaseRun&) = delete;

  ~ReleaseRun() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);  // the program closes its window and ends
      int status = 0;
      waitpid(pid_, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log();
    }
    fs::remove_all(home_);
  }

  pid_t pid() const { return pid_; }
  // Its exit status once it has ended by itself within `limit`, else nothing.
  std::optional<int> ended_within(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }
  const fs::path& home() const { return home_; }
  std::string log() const { return read_file(log_); }

  // Until the web process that loads the page is there (WebKit reads its environment when it
  // makes its first web context, before it starts that process) and the page has drawn its
  // first screen into the window; its pid, or 0.
  pid_t web_process() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && waitpid(pid_, nullptr, WNOHANG) == 0) {
      const auto found = named_in_tree(pid_, "WebKitWebProces");
      const auto windows = shown_windows({pid_});
      if (!found.empty() && std::count(windows.begin(), windows.end(), "Quillora")) return found.front();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the program did not start its web process: " << log();
    return 0;
  }

 private:
  fs::path home_;
  fs::path log_;
  pid_t pid_ = -1;
};

bool skip_without_display() { return std::getenv("DISPLAY") == nullptr; }

TEST(ReleaseProgramTest, OpensNoRemoteInspectorPortWhateverItsEnvironmentSays) {
  if (skip_without_display()) GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
  const int http_port = free_loopback_port();
  int inspector_port = free_loopback_port();
  while (inspector_port == http_port) inspector_port = free_loopback_port();
  ReleaseRun program({{"WEBKIT_INSPECTOR_HTTP_SERVER", "127.0.0.1:" + std::to_string(http_port)},
                      {"WEBKIT_INSPECTOR_SERVER", "127.0.0.1:" + std::to_string(inspector_port)}});
  ASSERT_GT(program.pid(), 0);
  if (!program.web_process()) return;
  EXPECT_EQ(listening_ports(process_tree(program.pid())), std::set<unsigned>{});
  EXPECT_FALSE(accepts_connections(http_port)) << "the inspector's HTTP server listens";
  EXPECT_FALSE(accepts_connections(inspector_port)) << "the inspector server listens";
}

// libcurl opens the key log named when it initialises, before its first connection, and keeps
// appending every connection's secrets to it; GnuTLS in WebKit's network process opens it at
// its first handshake. Neither file may come to be, and no process below the program inherits
// a variable that asks for one, or for GTK's inspector, or for a looser sandbox.
TEST(ReleaseProgramTest, WritesNoTlsKeyLogAndShowsNoGtkInspector) {
  if (skip_without_display()) GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
  const fs::path keys = fs::path(::testing::TempDir()) / ("quillora-keys-" + std::to_string(getpid()));
  fs::remove_all(keys);
  fs::create_directories(keys);
  const Environment switches = {{"SSLKEYLOGFILE", (keys / "ssl.log").string()},
                                {"GNUTLS_KEYLOGFILE", (keys / "gnutls.log").string()},
                                {"GTK_DEBUG", "interactive"},
                                {"WEBKIT_ENABLE_DBUS_PROXY_LOGGING", "1"},
                                {"GTK_USE_PORTAL", "1"}};
  {
    ReleaseRun program(switches);
    ASSERT_GT(program.pid(), 0);
    if (!program.web_process()) return;
    EXPECT_EQ(shown_windows(process_tree(program.pid())), std::vector<std::string>{"Quillora"});
    for (const pid_t child : process_tree(program.pid())) {
      if (child == program.pid()) continue;
      const auto names = environment_names(child);
      for (const auto& [name, value] : switches) {
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0)
            << process_name(child) << " inherits " << name;
      }
    }
  }
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(keys)) written.push_back(entry.path().filename());
  EXPECT_EQ(written, std::vector<std::string>{});
  fs::remove_all(keys);
}

// A crash writes no core file holding the session's tokens or the patients on screen, and no
// other process of the user may read the program's memory.
TEST(ReleaseProgramTest, CannotBeDumpedAndItsWebProcessesWriteNoCore) {
  if (skip_without_display()) GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
  ReleaseRun program({});
  ASSERT_GT(program.pid(), 0);
  if (!program.web_process()) return;
  EXPECT_FALSE(memory_readable_by_same_user(program.pid())) << "the program is dumpable";
  for (const pid_t pid : process_tree(program.pid())) {
    EXPECT_EQ(core_limits(pid), "0 0") << process_name(pid);
  }
}

// The web process has namespaces of its own (no network, its own view of the files) and a
// system-call filter, whatever switches of WebKit's the environment holds; and the program's
// cache, data and configuration folders stay empty.
TEST(ReleaseProgramTest, ConfinesItsWebProcessAndKeepsNoWebsiteData) {
  if (skip_without_display()) GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
  ReleaseRun program({{"WEBKIT_FORCE_SANDBOX", "0"},
                      {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"},
                      {"WEBKIT_ENABLE_DEBUG_PERMISSIONS_IN_SANDBOX", "1"},
                      {"SNAP", "/snap/quillora/1"},
                      {"SNAP_NAME", "quillora"},
                      {"SNAP_REVISION", "1"}});
  ASSERT_GT(program.pid(), 0);
  const pid_t web = program.web_process();
  if (!web) return;
  EXPECT_EQ(status_field(web, "Seccomp"), "2");
  EXPECT_EQ(status_field(web, "NoNewPrivs"), "1");
  EXPECT_NE(status_field(web, "NSpid").find(' '), std::string::npos) << "not in a pid namespace of its own";
  // The IPC namespace stays shared on X11, whose shared-memory images the web process uses.
  for (const char* kind : {"mnt", "pid", "net", "uts"}) {
    const auto shared = shared_namespaces(web, program.pid());
    EXPECT_EQ(std::count(shared.begin(), shared.end(), kind), 0)
        << "shares the program's " << kind << " namespace";
  }
  std::vector<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(program.home())) {
    if (entry.path().filename() != "program.log")
      written.push_back(fs::relative(entry.path(), program.home()));
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"cache", "config", "data", "state"}));
}

// Where no namespaces can be made, WebKit would abort the program as it starts its first web
// process: the program starts without the sandbox instead, and says so.
TEST(ReleaseProgramTest, WithoutNamespacesStartsUnconfinedAndSaysSo) {
  if (skip_without_display()) GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
  ReleaseRun program({}, false);
  ASSERT_GT(program.pid(), 0);
  const pid_t web = program.web_process();
  if (!web) return;
  EXPECT_EQ(shared_namespaces(web, program.pid()).size(), 7u);
  EXPECT_NE(
      program.log().find("Quillora desktop sem o isolamento do processo web: /usr/bin/bwrap não pôde criar "
                         "os namespaces do processo web"),
      std::string::npos)
      << program.log();
}

// One program per desktop session: a second launch on the same bus shows nothing, ends, and
// brings the first one's window forward (here from under another window).
TEST(ReleaseProgramTest, ASecondLaunchBringsTheFirstWindowForwardAndEnds) {
  if (skip_without_display()) GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
  ReleaseRun first({});
  ASSERT_GT(first.pid(), 0);
  if (!first.web_process()) return;
  CoveringWindow cover;
  const std::vector<pid_t> firsts = {first.pid()};
  ASSERT_FALSE(cover.covered_by(firsts));
  ReleaseRun second({}, true, false, "second");
  EXPECT_EQ(second.ended_within(std::chrono::seconds(20)), std::optional<int>(0)) << second.log();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!cover.covered_by(firsts) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(cover.covered_by(firsts)) << "the first window was not brought forward";
  EXPECT_EQ(shown_windows(process_tree(first.pid())), std::vector<std::string>{"Quillora"});
}

// A launcher's ignored SIGCHLD once left bubblewrap's trial waiting for ever, before the window:
// the window opens, the web process confined, and SIGTERM still closes it (the destructor).
TEST(ReleaseProgramTest, StartedWithSignalsIgnoredOpensItsWindowConfined) {
  if (skip_without_display()) GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
  ReleaseRun program({}, true, true);
  ASSERT_GT(program.pid(), 0);
  const pid_t web = program.web_process();
  if (!web) return;
  EXPECT_EQ(status_field(web, "Seccomp"), "2");
  EXPECT_NE(status_field(web, "NSpid").find(' '), std::string::npos) << "not in a pid namespace of its own";
  EXPECT_EQ(program.log().find("isolamento"), std::string::npos) << program.log();
}

}  // namespace
}  // namespace quillora::testing

namespace quillora::testing {
namespace {

// A web process is ended here only once it has started and loads the page: WebKit aborts the
// whole program when one dies while bubblewrap is still handing over its pid.
void let_it_load() { std::this_thread::sleep_for(std::chrono::seconds(3)); }

// Until a web process other than `gone` loads the page again, with the window still shown; its
// pid, or 0.
pid_t next_web_process(ReleaseRun& program, pid_t gone) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline && waitpid(program.pid(), nullptr, WNOHANG) == 0) {
    for (const pid_t web : named_in_tree(program.pid(), "WebKitWebProces")) {
      if (web != gone) {
        let_it_load();
        return web;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

long occurrences(const std::string& text, const std::string& part) {
  long count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The web process killed, or crashed (aborted), under the window: the program
// stays, says so on standard error and loads its page again in a new web process, confined as
// the first. One that keeps ending (four times in the span) ends in a dialog, not in a loop.
TEST(ReleaseProgramTest, LoadsItsPageAgainWhenItsWebProcessEndsWithinALimit) {
  if (skip_without_display()) GTEST_SKIP() << "needs an X display (run under scripts/with-test-services.sh)";
  ReleaseRun program({});
  ASSERT_GT(program.pid(), 0);
  pid_t web = program.web_process();
  if (!web) return;
  let_it_load();
  int ended = 0;
  for (const int signal : {SIGKILL, SIGABRT, SIGKILL}) {
    ASSERT_EQ(kill(web, signal), 0);
    ++ended;
    const pid_t next = next_web_process(program, web);
    ASSERT_NE(next, 0) << "no new web process after signal " << signal << ": " << program.log();
    EXPECT_EQ(status_field(next, "Seccomp"), "2");
    web = next;
    const auto windows = shown_windows({program.pid()});
    EXPECT_EQ(std::count(windows.begin(), windows.end(), "Quillora"), 1);
  }
  EXPECT_EQ(occurrences(program.log(), "o processo web terminou inesperadamente"), ended) << program.log();
  // A fourth within the span: no new page, a dialog that says why over the window.
  ASSERT_EQ(kill(web, SIGKILL), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<std::string> windows;
  while (std::chrono::steady_clock::now() < deadline) {
    windows = shown_windows({program.pid()});
    if (std::count(windows.begin(), windows.end(), "Quillora") == 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(std::count(windows.begin(), windows.end(), "Quillora"), 2) << "no dialog over the window";
  EXPECT_NE(program.log().find("a janela não pôde ser carregada de novo"), std::string::npos)
      << program.log();
}

}  // namespace
}  // namespace quillora::testing
