// In-process double of the report service for tests and local demos.
// Beast/Asio and OpenSSL stay behind the pimpl so that including this header is cheap.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillora::fake {

using Headers = std::vector<std::pair<std::string, std::string>>;  // names lower-case

struct Part {
  std::string name;
  std::optional<std::string> file_name;
  std::optional<std::string> content_type;
  Headers headers;
  std::string content;
};

struct Request {
  std::string method, target, path, query;  // target = path + "?" + query as received
  Headers headers;
  std::string body;
  std::vector<Part> parts;  // filled when the body is multipart/form-data
  // First header with that (lower-case) name, or nullptr.
  const std::string* header(std::string_view lower_name) const;
};

struct Reply {
  int status = 200;
  Headers headers;
  std::string body;
  std::chrono::milliseconds delay{0};  // wait before sending anything
  // Send status+headers (with the full Content-Length), then nothing more until the server stops
  // or stall_for elapses, then close.
  bool stall_after_headers = false;
  // Send headers and this many body bytes, then stall like above.
  std::optional<std::size_t> stall_after_body_bytes;
  std::chrono::milliseconds stall_for{std::chrono::seconds(30)};
  bool drop_connection = false;  // close the socket without any reply
  // Send the headers, then the body one byte at a time this far apart (0: all at once): a
  // peer that never falls silent for long, yet is slower than any useful reply.
  std::chrono::milliseconds trickle_every{0};

  static Reply json(int status, std::string body);  // Content-Type: application/json
  static Reply text(int status, std::string body, std::string content_type = "text/plain");
};

using Handler = std::function<Reply(const Request&)>;

struct WsMessage {
  bool binary = false;
  std::string data;
};

// A frame as the server received it, in order, for every WebSocket session: "text",
// "binary", "pong" (the payload it carried) or "close" (the peer's close frame).
struct WsFrame {
  std::string kind;
  std::string data;
  bool operator==(const WsFrame&) const = default;
};

// One accepted WebSocket. Use it from the handler's own thread only: the underlying stream
// does not allow a read and a write at the same time.
class WsSession {
 public:
  virtual ~WsSession() = default;
  virtual std::optional<WsMessage> read() = 0;  // nullopt when the peer closed or the socket failed
  virtual bool send_text(std::string_view) = 0;
  virtual bool send_binary(std::string_view) = 0;
  virtual bool send_ping(std::string_view payload) = 0;
  virtual void close() = 0;
  // Ends the TCP connection at once: no close frame.
  virtual void drop() = 0;
  // Sleeps without reading; false when the server stopped meanwhile.
  virtual bool pause(std::chrono::milliseconds duration) = 0;
};

using WsHandler = std::function<void(const Request& upgrade, WsSession&)>;
// Looks at the upgrade request first: a reply refuses the handshake (its delay applies, so a
// long one is a handshake that is never answered); none accepts it.
using WsGate = std::function<std::optional<Reply>(const Request& upgrade)>;

// The server certificate a TLS server presents: a sound one, or one a client must refuse.
enum class ServerCertificate { valid, expired, not_yet_valid, common_name_only };

class Server {
 public:
  struct Options {
    bool tls = false;
    // Receive buffer of accepted sockets (0: the system's); a small one makes a peer that
    // stops reading hold up its client quickly.
    int receive_buffer_bytes = 0;
    ServerCertificate certificate = ServerCertificate::valid;  // TLS only
  };

  // Listens on 127.0.0.1 and serves every connection on its own thread, so concurrent requests
  // are served concurrently and a stalled reply does not block others.
  Server();
  explicit Server(Options options);
  explicit Server(Options options, std::uint16_t port);  // fixed port (0 = ephemeral)
  ~Server();                                             // stops and joins; stalls end at once

  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::uint16_t port() const;
  // "http://127.0.0.1:PORT/" or, with TLS, "https://localhost:PORT/".
  std::string base_url() const;
  // TLS only (empty otherwise): PEM of the test CA that signed the server certificate
  // (SAN DNS:localhost, IP:127.0.0.1), generated in memory at start.
  const std::string& ca_pem() const;

  // Paths are matched with their leading "/"; the query is not part of the match.
  // A later registration for the same pair replaces the earlier one.
  void on(std::string method, std::string path, Handler handler);
  // Longest matching prefix wins; exact matches win over prefixes.
  void on_prefix(std::string method, std::string path_prefix, Handler handler);
  void on_websocket(std::string path, WsHandler handler, WsGate gate = {});
  // Default: 404 application/json {"error":"not_found","message":"Rota desconhecida."}
  void fallback(Handler handler);
  // The handler a request with this method and path would reach now (exact, prefix or
  // fallback), so that a test can wrap it: the route does its work, the test spoils the reply.
  Handler handler_for(std::string method, std::string path) const;

  std::vector<Request> requests() const;  // every request received so far, in order
  std::size_t count(std::string_view method, std::string_view path) const;
  void clear_requests();
  std::size_t connections_accepted() const;  // TCP connections accepted so far
  std::vector<WsFrame> ws_frames() const;    // every WebSocket frame received so far
  void clear_ws_frames();

  void stop();  // idempotent

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillora::fake
