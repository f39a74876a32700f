#pragma once
// Debian's squid, started on 127.0.0.1 for one test: the HTTP proxy a clinic puts between its
// computers and the internet. It tunnels CONNECT to any port of the loopback (and nothing
// else: it resolves no name but from /etc/hosts) and, with a login, asks for Basic credentials
// (407) from whoever has none. Its folder is the test's own, written by squid's own user.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/loopback_listener.hpp"

extern char** environ;

namespace quillora::testing {

class SquidProxy {
 public:
  static constexpr const char* kUser = "clinica";
  static constexpr const char* kPassword = "segredo-da-clinica";
  static constexpr const char* kProgram = "/usr/sbin/squid";

  static bool installed() { return ::access(kProgram, X_OK) == 0; }

  explicit SquidProxy(bool login) {
    char pattern[] = "/tmp/quillora-squid-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    // squid run by root drops to its own user, which must write its logs here.
    ::chmod(folder_.c_str(), 0777);
    // A free port: taken, read, and let go for squid to bind.
    const LoopbackListener probe = listen_on_loopback(1);
    port_ = probe.port;
    ::close(probe.fd);
    write_configuration(login);
    const std::string configuration = folder_ + "/squid.conf";
    const char* argv[] = {kProgram, "-N", "-f", configuration.c_str(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);  // its helpers end with it
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned =
        ::posix_spawn(&pid_, kProgram, nullptr, &attributes, const_cast<char**>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    EXPECT_EQ(spawned, 0) << "squid did not start";
    ready_ = spawned == 0 && wait_until_listening();
    EXPECT_TRUE(ready_) << "squid did not listen in 10 s; its log:\n" << read(folder_ + "/cache.log");
  }
  ~SquidProxy() {
    if (pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  SquidProxy(const SquidProxy&) = delete;
  SquidProxy& operator=(const SquidProxy&) = delete;

  bool ready() const { return ready_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url_with_login() const {
    return std::string("http://") + kUser + ":" + kPassword + "@127.0.0.1:" + std::to_string(port_);
  }
  std::uint16_t port() const { return port_; }

  // The tunnels squid opened to host:port, as its access log has them once written: waits
  // up to 5 s for `expected` of them.
  int tunnels_to(const std::string& authority, int expected) const {
    const std::string wanted = " CONNECT " + authority + " ";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int found = 0;
    do {
      found = 0;
      std::istringstream log(read(folder_ + "/access.log"));
      for (std::string line; std::getline(log, line);) {
        if (line.find(wanted) != std::string::npos && line.find("/200 ") != std::string::npos) ++found;
      }
      if (found >= expected) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    return found;
  }

 private:
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  void write_configuration(bool login) const {
    std::ofstream conf(folder_ + "/squid.conf");
    conf << "http_port 127.0.0.1:" << port_ << "\n"
         << "pid_filename " << folder_ << "/squid.pid\n"
         << "cache_log " << folder_ << "/cache.log\n"
         << "access_log stdio:" << folder_ << "/access.log\n"
         << "logfile_rotate 0\n"
         << "cache deny all\ncache_mem 1 MB\nnetdb_filename none\n"
         << "coredump_dir " << folder_ << "\n"
         << "shutdown_lifetime 0 seconds\n"
         // Names come from /etc/hosts alone; no query leaves the machine.
         << "dns_nameservers 127.0.0.1\n"
         << "acl to_loopback dst 127.0.0.0/8 ::1\n"
         << "http_access deny !to_loopback\n";
    if (login) {
      // htpasswd's APR1 form of kPassword.
      std::ofstream(folder_ + "/passwords") << kUser << ":$apr1$quillora$AB9RR.XOv0tum5UQ3C/QW.\n";
      conf << "auth_param basic program /usr/lib/squid/basic_ncsa_auth " << folder_ << "/passwords\n"
           << "auth_param basic children 1 startup=1 idle=1\n"
           << "acl signed_in proxy_auth REQUIRED\n"
           << "http_access allow localhost signed_in\n";
    } else {
      conf << "http_access allow localhost\n";
    }
    conf << "http_access deny all\n";
  }

  bool wait_until_listening() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) return false;
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(port_);
      const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      if (connected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string folder_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace quillora::testing
