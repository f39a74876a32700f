#pragma once
// The dictation WebSocket (Beast over Asio, OpenSSL for "wss"), behind an interface that
// needs neither. Once open, one read is always outstanding on the connection's own I/O
// thread; received messages wait in an inbox, and every arrival or completed send posts
// the session's wakeup. One send (or close) at a time.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dictation/wakeup.hpp"
#include "util/result.hpp"

namespace quillora {

struct WsAddress {
  bool tls = false;
  std::string host;         // without brackets for an IPv6 literal
  std::string port;         // the address's port, else 443 or 80
  std::string host_header;  // host, with ":port" when the address names one
  std::string target;       // path (and query)
};

// What the socket delivered. Pings are answered by the client itself with a pong of the
// same payload, and neither pings nor pongs reach the inbox.
struct WsInbound {
  enum class Kind { text, binary, closed, failed } kind = Kind::failed;
  std::string data;
};

struct WsOpenSettings {
  std::chrono::milliseconds limit{20'000};  // resolve + connect + TLS + handshake
  std::string extra_ca_pem;                 // test builds only: trust this CA too
};

class WsConnection {
 public:
  // Opens the socket within the limit, counted from this call. The handshake carries the
  // client's own headers (Host, Connection, Upgrade, Sec-WebSocket-Version/-Key) and
  // Authorization with `authorization`, nothing else. Failure: no detail is kept.
  static Result<std::unique_ptr<WsConnection>, bool> open(const WsAddress& address,
                                                         std::string authorization,
                                                         const WsOpenSettings& settings,
                                                         std::shared_ptr<Wakeup> wakeup);
  ~WsConnection();  // drops the TCP connection without a close frame
  WsConnection(const WsConnection&) = delete;
  WsConnection& operator=(const WsConnection&) = delete;

  std::optional<WsInbound> next_message();

  enum class Frame { text, binary, close };
  // Starts writing one message (close: an empty close frame) and flushing it.
  void start_send(Frame frame, std::string payload);
  // None while the send is under way; then whether it succeeded.
  std::optional<bool> send_outcome();
  // Ends the connection at once; a pending send or read fails.
  void abort();

  struct Impl;

 private:
  explicit WsConnection(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The built-in trust list (public web roots), PEM.
std::string_view web_root_certificates();

}  // namespace quillora
