#pragma once
// The dictation WebSocket (Beast over Asio, OpenSSL for "wss"), behind an interface that
// needs neither. Once open, one read is outstanding on the connection's own I/O thread while
// the inbox has room; received messages wait there, and every arrival or completed send
// posts the session's wakeup. One send at a time, and a close; each message is one frame.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dictation/wakeup.hpp"
#include "http/http_client.hpp"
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

// Reading pauses while the inbox holds this much (or 64 messages), until the loop takes some.
inline constexpr std::size_t kInboxHoldBytes = 1024 * 1024;

struct WsOpenSettings {
  std::chrono::milliseconds limit{20'000};  // name lookup + connect + TLS + handshake
  std::string extra_ca_pem;                 // test builds only: trust this CA too
};

class WsConnection {
 public:
  // Opens the socket within the limit, counted from this call. The handshake carries the
  // client's own headers (Host, Connection, Upgrade, Sec-WebSocket-Version/-Key) and
  // Authorization with `authorization`, nothing else. It goes where the HTTPS calls go: through
  // their proxy, when there is one, in a CONNECT tunnel. Failure: what failed, as the HTTPS
  // client tells it (the network, the proxy, the certificate or the clock, else `other`).
  static Result<std::unique_ptr<WsConnection>, http::TransportError> open(const WsAddress& address,
                                                                          std::string authorization,
                                                                          const WsOpenSettings& settings,
                                                                          std::shared_ptr<Wakeup> wakeup);
  ~WsConnection();  // drops the TCP connection without a close frame
  WsConnection(const WsConnection&) = delete;
  WsConnection& operator=(const WsConnection&) = delete;

  std::optional<WsInbound> next_message();
  // What the inbox holds, and whether reading waits for room in it.
  std::size_t held_bytes() const;
  bool reading_paused() const;

  enum class Frame { text, binary, close };
  // Starts writing one message (close: an empty close frame) and flushing it. A close is
  // done once flushed: the service's answering close is not waited for. A close may start
  // while a send is under way: it follows that frame, or, when the service has stopped
  // reading, drops the connection at once and fails; the earlier send's outcome is not kept.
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
