#pragma once
// A loopback HTTP peer that answers every request with bytes exactly as scripted, for replies
// the service double cannot give: a body without a declared length, or one that never ends.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "support/loopback_listener.hpp"

namespace quillora::testing {

class RawReplyServer {
 public:
  // `reply` is written whole after the request's head has arrived; then the connection is
  // closed, or, with `hold`, kept open and silent until the server is destroyed.
  RawReplyServer(std::string reply, bool hold) : reply_(std::move(reply)), hold_(hold) {
    const LoopbackListener listener = listen_on_loopback(4);
    listen_fd_ = listener.fd;
    port_ = listener.port;
    thread_ = std::thread([this] { serve(); });
  }
  ~RawReplyServer() {
    stop_ = true;
    thread_.join();
    if (listen_fd_ >= 0) ::close(listen_fd_);
  }
  RawReplyServer(const RawReplyServer&) = delete;
  RawReplyServer& operator=(const RawReplyServer&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  bool readable(int fd) const {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 20) > 0;
  }
  void serve() {
    while (!stop_) {
      if (!readable(listen_fd_)) continue;
      const int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) continue;
      std::string head;
      char chunk[4096];
      while (!stop_ && head.find("\r\n\r\n") == std::string::npos) {
        if (!readable(fd)) continue;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        head.append(chunk, static_cast<std::size_t>(n));
      }
      // The client may stop reading and close at any point: no SIGPIPE, no endless wait.
      const timeval limit{2, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
      for (std::size_t sent = 0; sent < reply_.size();) {
        const ssize_t n = ::send(fd, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      while (hold_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ::close(fd);
    }
  }

  std::string reply_;
  bool hold_;
  int listen_fd_ = -1;
  unsigned short port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A reply of `head` (status line and headers, without the blank line) with one chunk of
// `size` bytes that is never followed by the last, empty one.
inline std::string endless_chunked(const std::string& head, std::size_t size, char fill) {
  std::ostringstream hex;
  hex << std::hex << size;
  return head + "Transfer-Encoding: chunked\r\n\r\n" + hex.str() + "\r\n" + std::string(size, fill) + "\r\n";
}

}  // namespace quillora::testing
