// The re-send rule at the HTTP layer: when a reused connection ends without a byte of reply,
// libcurl would send the request again on a fresh one. Only a GET may go twice; the service
// may already have acted on anything else.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "http/http_client.hpp"
#include "support/loopback_listener.hpp"

namespace quillora::http {
namespace {

// A loopback HTTP/1.1 peer that answers the first request of each connection (keeping it
// open) and closes a connection, without a byte of reply, when a second request arrives on
// it: a service dropping an idle keep-alive connection just as the client reuses it.
class ClosesReusedConnections {
 public:
  struct Arrival {
    int connection;  // in the order the connections were accepted, from 0
    std::string method;
    std::string target;
    std::string body;
  };

  ClosesReusedConnections() {
    const auto listener = testing::listen_on_loopback(8);
    listen_fd_ = listener.fd;
    port_ = listener.port;
    thread_ = std::thread([this] { serve(); });
  }
  ~ClosesReusedConnections() {
    stop_ = true;
    thread_.join();
    for (const auto& c : connections_) ::close(c.fd);
    if (listen_fd_ >= 0) ::close(listen_fd_);
  }
  ClosesReusedConnections(const ClosesReusedConnections&) = delete;
  ClosesReusedConnections& operator=(const ClosesReusedConnections&) = delete;

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  std::vector<Arrival> arrivals_at(const std::string& target) const {
    std::lock_guard lock(lock_);
    std::vector<Arrival> found;
    std::copy_if(arrivals_.begin(), arrivals_.end(), std::back_inserter(found),
                 [&](const Arrival& a) { return a.target == target; });
    return found;
  }

 private:
  struct Connection {
    int fd;
    int id;
    std::string buffer;
    int requests = 0;
  };

  static std::size_t content_length(std::string_view head) {
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::strtoul(lower.c_str() + at + 17, nullptr, 10);
  }

  // Takes the requests that have arrived whole; false once the connection is to be closed.
  bool take_requests(Connection& c) {
    for (;;) {
      const auto head_end = c.buffer.find("\r\n\r\n");
      if (head_end == std::string::npos) return true;
      const std::string head = c.buffer.substr(0, head_end);
      const std::size_t total = head_end + 4 + content_length(head);
      if (c.buffer.size() < total) return true;
      const auto first_space = head.find(' ');
      const auto second_space = head.find(' ', first_space + 1);
      {
        std::lock_guard lock(lock_);
        arrivals_.push_back({c.id, head.substr(0, first_space),
                             head.substr(first_space + 1, second_space - first_space - 1),
                             c.buffer.substr(head_end + 4, total - head_end - 4)});
      }
      c.buffer.erase(0, total);
      if (c.requests++ > 0) return false;  // a reused connection: closed without a reply
      static constexpr std::string_view kReply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
      if (::send(c.fd, kReply.data(), kReply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(kReply.size())) {
        return false;
      }
    }
  }

  void serve() {
    int next_id = 0;
    while (!stop_) {
      std::vector<pollfd> polled{{listen_fd_, POLLIN, 0}};
      for (const auto& c : connections_) polled.push_back({c.fd, POLLIN, 0});
      if (::poll(polled.data(), polled.size(), 20) <= 0) continue;
      for (std::size_t i = connections_.size(); i-- > 0;) {
        if (!(polled[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        Connection& c = connections_[i];
        char chunk[4096];
        const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
        bool keep = n > 0;
        if (keep) {
          c.buffer.append(chunk, static_cast<std::size_t>(n));
          keep = take_requests(c);
        }
        if (!keep) {
          ::close(c.fd);
          connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
      if (polled[0].revents & POLLIN) {
        const int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd >= 0) connections_.push_back({fd, next_id++, {}});
      }
    }
  }

  int listen_fd_ = -1;
  unsigned short port_ = 0;
  std::vector<Connection> connections_;  // the serving thread's own
  mutable std::mutex lock_;
  std::vector<Arrival> arrivals_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(ResendRule, OnlyAGetIsSentAgainWhenAReusedConnectionEndsWithoutAReply) {
  struct Case {
    Method method;
    std::optional<std::string> body;
    std::size_t sent;  // times the service received it
  };
  const Case cases[] = {
      {Method::Get, std::nullopt, 2},    {Method::Post, R"({"emission_id":"e-1"})", 1},
      {Method::Post, std::nullopt, 1},   {Method::Put, R"({"name":"Clínica"})", 1},
      {Method::Delete, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(method_name(c.method)) + (c.body ? " with a body" : ""));
    ClosesReusedConnections server;
    Settings settings;
    settings.user_agent = "resend-rule-test";
    auto client = Client::create(settings);
    ASSERT_TRUE(client.ok()) << client.error();

    // A first request leaves its connection in the cache, answered and open.
    Request warm_up;
    warm_up.url = server.url("/warm-up");
    const auto warmed = (*client)->perform(warm_up);
    ASSERT_TRUE(warmed.ok());
    ASSERT_EQ(warmed->status, 200);

    Request request;
    request.method = c.method;
    request.url = server.url("/row");
    request.body = c.body;
    if (c.body) request.headers.push_back({"Content-Type", "application/json"});
    const auto reply = (*client)->perform(request);

    const auto arrivals = server.arrivals_at("/row");
    ASSERT_EQ(arrivals.size(), c.sent);
    EXPECT_EQ(arrivals.front().connection, 0) << "the request did not go out on the reused connection";
    for (const auto& arrival : arrivals) {
      EXPECT_EQ(arrival.method, method_name(c.method));
      EXPECT_EQ(arrival.body, c.body.value_or(""));
    }
    if (c.method == Method::Get) {
      ASSERT_TRUE(reply.ok()) << "the GET was not sent again";
      EXPECT_EQ(reply->status, 200);
      EXPECT_EQ(reply->body, "ok");
      EXPECT_NE(arrivals.back().connection, 0);
    } else {
      EXPECT_FALSE(reply.ok()) << "a reply came that the service never gave";
    }
  }
}

}  // namespace
}  // namespace quillora::http
