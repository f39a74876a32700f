// A connection kept alive across a change of network: the link it used is gone, and a call
// sent on it hears nothing until the read limit. The loopback peer below plays that link: it
// answers the first request of each connection and then stays silent on it, while a fresh
// connection is answered. The client drops its kept connections when GLib's network monitor
// reports a change, and uses none that has been idle past its age limit.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "http/http_client.hpp"
#include "http/network_change_watch.hpp"
#include "support/loopback_listener.hpp"
#include "support/scoped_environment.hpp"

namespace quillora::testing {
namespace {

using namespace std::chrono_literals;

class SilentOnReuse {
 public:
  SilentOnReuse() {
    const auto listener = listen_on_loopback(8);
    listen_fd_ = listener.fd;
    port_ = listener.port;
    thread_ = std::thread([this] { serve(); });
  }
  ~SilentOnReuse() {
    stop_ = true;
    thread_.join();
    for (const auto& c : connections_) ::close(c.fd);
    ::close(listen_fd_);
  }
  SilentOnReuse(const SilentOnReuse&) = delete;
  SilentOnReuse& operator=(const SilentOnReuse&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/me"; }
  int accepted() const { return accepted_; }

 private:
  struct Connection {
    int fd;
    std::string buffer;
    bool answered = false;
  };
  void serve() {
    while (!stop_) {
      std::vector<pollfd> polled{{listen_fd_, POLLIN, 0}};
      for (const auto& c : connections_) polled.push_back({c.fd, POLLIN, 0});
      if (::poll(polled.data(), polled.size(), 20) <= 0) continue;
      for (std::size_t i = 0; i < connections_.size(); ++i) {
        if (!(polled[i + 1].revents & POLLIN)) continue;
        Connection& c = connections_[i];
        char chunk[4096];
        const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
        if (n <= 0) continue;
        c.buffer.append(chunk, static_cast<std::size_t>(n));
        if (c.answered || c.buffer.find("\r\n\r\n") == std::string::npos) continue;
        c.answered = true;
        static constexpr std::string_view kReply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        (void)::send(c.fd, kReply.data(), kReply.size(), MSG_NOSIGNAL);
      }
      if (polled[0].revents & POLLIN) {
        const int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd >= 0) {
          connections_.push_back({fd, {}});
          ++accepted_;
        }
      }
    }
  }
  int listen_fd_ = -1;
  unsigned short port_ = 0;
  std::vector<Connection> connections_;
  std::atomic<int> accepted_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::shared_ptr<http::Client> client_with(std::chrono::seconds idle_age) {
  http::Settings settings;
  settings.user_agent = "kept-connections-test";
  settings.read_timeout = http::Milliseconds(1000);
  settings.idle_connection_age = idle_age;
  auto client = http::Client::create(settings);
  EXPECT_TRUE(client.ok());
  return client.ok() ? *client : nullptr;
}

Result<http::Response, http::TransportError> call(const http::Client& client, const SilentOnReuse& peer) {
  http::Request request;
  request.url = peer.url();
  return client.perform(request);
}

TEST(KeptConnections, AChangeOfNetworkDropsThemSoTheNextCallGoesOnAFreshOne) {
  ScopedEnvironment environment;
  environment.without_proxies();
  SilentOnReuse peer;
  const auto client = client_with(30s);
  ASSERT_TRUE(client);
  const http::NetworkChangeWatch watch(*client);
  ASSERT_TRUE(call(*client, peer).ok());

  // What the monitor emits when a link goes down or a route changes.
  g_signal_emit_by_name(g_network_monitor_get_default(), "network-changed", TRUE);
  const auto after_change = call(*client, peer);
  ASSERT_TRUE(after_change.ok()) << "the call went on the connection kept from before the change";
  EXPECT_EQ(after_change->status, 200);
  EXPECT_EQ(peer.accepted(), 2);

  // Without a change the kept connection is used, and its silence holds the call to the limit.
  const auto kept = call(*client, peer);
  ASSERT_FALSE(kept.ok());
  EXPECT_EQ(kept.error(), http::TransportError::timeout);
}

TEST(KeptConnections, OneIdlePastTheAgeLimitIsNotUsedAgain) {
  ScopedEnvironment environment;
  environment.without_proxies();
  SilentOnReuse peer;
  const auto client = client_with(1s);
  ASSERT_TRUE(client);
  ASSERT_TRUE(call(*client, peer).ok());
  // libcurl counts the idle time in whole seconds and needs it past the limit.
  std::this_thread::sleep_for(2100ms);
  const auto later = call(*client, peer);
  ASSERT_TRUE(later.ok()) << "a connection idle past the limit was used";
  EXPECT_EQ(peer.accepted(), 2);
}

}  // namespace
}  // namespace quillora::testing
