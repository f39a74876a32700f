// A small hand-written RFC 6455 client for the double's tests, so that no second Beast
// translation unit is needed (and the server is checked against an independent implementation).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::fake::testing {

inline constexpr std::uint8_t kText = 0x1, kBinary = 0x2, kClose = 0x8;

struct Frame {
  std::uint8_t opcode = 0;
  std::string payload;
};

class RawWsClient {
 public:
  ~RawWsClient() { disconnect(); }

  // Connects and sends the upgrade; returns the server's response head.
  std::string open(std::uint16_t port, const std::string& target, const std::string& extra_headers = "") {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{5, 0};  // a broken server fails the test instead of hanging it
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
    // The key and its accept value are the worked example of RFC 6455, section 1.3.
    write_all("GET " + target +
              " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" + extra_headers +
              "\r\n");
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
      char c = 0;
      if (::recv(fd_, &c, 1, 0) != 1) break;
      head += c;
    }
    return head;
  }

  void send(std::uint8_t opcode, std::string_view payload) {
    std::string frame(1, static_cast<char>(0x80 | opcode));
    const std::size_t n = payload.size();
    if (n < 126) {
      frame += static_cast<char>(0x80 | n);
    } else if (n <= 0xffff) {
      frame += static_cast<char>(0x80 | 126);
      for (int shift = 8; shift >= 0; shift -= 8) frame += static_cast<char>((n >> shift) & 0xff);
    } else {
      frame += static_cast<char>(0x80 | 127);
      for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((n >> shift) & 0xff);
    }
    const char mask[4] = {0x12, 0x34, 0x56, 0x78};
    frame.append(mask, 4);
    for (std::size_t i = 0; i < n; ++i) frame += static_cast<char>(payload[i] ^ mask[i % 4]);
    write_all(frame);
  }

  // One message from the server, its fragments joined; nullopt when the connection ended or timed out.
  std::optional<Frame> receive() {
    Frame message;
    bool first = true;
    while (true) {
      std::string head;
      if (!read_exact(2, head)) return std::nullopt;
      if (first) message.opcode = static_cast<std::uint8_t>(head[0] & 0x0f);
      first = false;
      std::uint64_t length = static_cast<unsigned char>(head[1]) & 0x7f;
      if (length >= 126) {
        std::string extended;
        if (!read_exact(length == 126 ? 2 : 8, extended)) return std::nullopt;
        length = 0;
        for (const char c : extended) length = (length << 8) | static_cast<unsigned char>(c);
      }
      std::string payload;
      if (!read_exact(length, payload)) return std::nullopt;
      message.payload += payload;
      if (head[0] & 0x80) return message;  // FIN
    }
  }

  void disconnect() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // True when the server ended the TCP connection (it should, after the closing handshake).
  bool server_closed() {
    char c = 0;
    return ::recv(fd_, &c, 1, 0) == 0;
  }

 private:
  void write_all(std::string_view data) {
    while (!data.empty()) {
      const auto sent = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (sent <= 0) return;
      data.remove_prefix(static_cast<std::size_t>(sent));
    }
  }

  bool read_exact(std::size_t n, std::string& out) {
    out.resize(n);
    std::size_t got = 0;
    while (got < n) {
      const auto r = ::recv(fd_, out.data() + got, n - got, 0);
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    return true;
  }

  int fd_ = -1;
};

}  // namespace quillora::fake::testing
