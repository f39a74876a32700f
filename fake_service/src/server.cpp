// The only translation unit that includes Beast and Asio: they cost about a minute to compile.
// Every connection gets its own thread with blocking I/O; stop() unblocks them by shutting their
// sockets down, and waits (delay, stall) end early through one condition variable.
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "fake_service/server.hpp"
#include "reply_wire.hpp"
#include "request_build.hpp"
#include "router.hpp"
#include "text.hpp"
#include "tls_identity.hpp"

namespace quillora::fake {
namespace {

namespace net = boost::asio;
namespace ssl = net::ssl;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;
using BeastRequest = http::request<http::string_body>;

// Report uploads carry audio and images; 40 MiB must pass.
constexpr std::uint64_t kBodyLimit = 64ull << 20;
constexpr std::uint32_t kHeaderLimit = 1u << 20;

std::string_view view(beast::string_view s) { return {s.data(), s.size()}; }

// Moves the body out but copies the method, target and headers, because serve() still needs the
// message for the WebSocket handshake. Header names go to lower case for Request::header(), and
// complete_request() comes last since it reads the headers and body set here.
Request to_request(BeastRequest& message) {
  Request request;
  request.method = std::string(view(message.method_string()));
  request.target = std::string(view(message.target()));
  for (const auto& field : message)
    request.headers.emplace_back(text::lower(view(field.name_string())), std::string(view(field.value())));
  request.body = std::move(message.body());
  complete_request(request);
  return request;
}

// What a session needs of its server: the frame record, sleeping until a stop, dropping.
struct WsHost {
  std::function<void(WsFrame)> record;
  std::function<bool(std::chrono::milliseconds)> pause;
  std::function<void()> drop;
};

// Blocking WebSocket session over a plain or TLS stream. open_ turns true only after a good
// handshake and false on the first error, close or drop; after that, reads return nullopt and
// sends return false without touching the stream. The session borrows the stream, which must
// outlive it.
template <class Stream>
class BeastWsSession final : public WsSession {
 public:
  BeastWsSession(Stream& stream, WsHost host) : ws_(stream), host_(std::move(host)) {
    ws_.read_message_max(kBodyLimit);
    // Beast calls this while it reads from the stream, so a pong is recorded when the session next
    // reads, not when it arrives. Data frames are recorded in read() instead.
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
      if (kind == websocket::frame_type::pong) host_.record(WsFrame{"pong", std::string(view(payload))});
      if (kind == websocket::frame_type::close) host_.record(WsFrame{"close", {}});
    });
  }

  bool accept(const BeastRequest& upgrade) {
    error_code ec;
    ws_.accept(upgrade, ec);
    open_ = !ec;
    return open_;
  }

  std::optional<WsMessage> read() override {
    if (!open_) return std::nullopt;
    beast::flat_buffer buffer;
    error_code ec;
    ws_.read(buffer, ec);
    // The peer's close arrives as an error too, so a handler can loop until nullopt.
    if (ec) {
      open_ = false;
      return std::nullopt;
    }
    WsMessage message{ws_.got_binary(), beast::buffers_to_string(buffer.data())};
    host_.record(WsFrame{message.binary ? "binary" : "text", message.data});
    return message;
  }

  bool send_ping(std::string_view payload) override {
    if (!open_) return false;
    error_code ec;
    // ping_data holds at most 125 bytes, the protocol's limit for a control frame.
    ws_.ping(websocket::ping_data(payload.data(), payload.size()), ec);
    if (ec) open_ = false;
    return !ec;
  }

  void drop() override {
    // Cuts the TCP connection without a close frame. Clearing open_ makes the close() that serve()
    // calls later do nothing.
    open_ = false;
    host_.drop();
  }

  bool pause(std::chrono::milliseconds duration) override { return host_.pause(duration); }

  bool send_text(std::string_view data) override { return send(false, data); }
  bool send_binary(std::string_view data) override { return send(true, data); }

  void close() override {
    if (!open_) return;
    open_ = false;
    error_code ec;
    ws_.close(websocket::close_code::normal, ec);
  }

 private:
  bool send(bool binary, std::string_view data) {
    if (!open_) return false;
    ws_.binary(binary);
    error_code ec;
    ws_.write(net::buffer(data.data(), data.size()), ec);
    if (ec) open_ = false;
    return !ec;
  }

  websocket::stream<Stream&> ws_;
  WsHost host_;
  bool open_ = false;
};

}  // namespace

// Everything behind Server. One accept thread runs io and adds to connections; each connection has
// a thread that runs serve(). mutex covers the state they share with stop(), while the router has
// a lock of its own. The setup fields (options, tls, ca_pem, bound_port) are written before the
// accept thread starts and only read afterwards, so they need no lock. Handlers run without mutex
// held.
struct Server::Impl {
  struct Connection {
    int fd = -1;  // -1 once the connection thread is about to close it
    std::thread thread;
    bool done = false;
  };
  using Connections = std::list<Connection>;

  explicit Impl(Options o) : options(o) {}

  void start(std::uint16_t port) {
    if (options.tls) {
      const TlsIdentity identity = make_tls_identity(options.certificate);
      ca_pem = identity.ca_pem;
      tls.emplace(ssl::context::tls_server);
      tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                       ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
      tls->use_certificate_chain(net::buffer(identity.certificate_pem));
      tls->use_private_key(net::buffer(identity.private_key_pem), ssl::context::pem);
    }
    const tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    // Set before listen() because accepted sockets inherit the buffer size from the listening one.
    if (options.receive_buffer_bytes > 0) {
      acceptor.set_option(net::socket_base::receive_buffer_size(options.receive_buffer_bytes));
    }
    acceptor.bind(endpoint);
    acceptor.listen(net::socket_base::max_listen_connections);
    // Port 0 lets the system choose, so the real number has to be read back.
    bound_port = acceptor.local_endpoint().port();
    // The first accept is queued before the thread starts; with no work io.run() would return at
    // once.
    accept_next();
    accept_thread = std::thread([this] {
      try {
        io.run();
      } catch (...) {
        // Nothing left to accept with; stop() still joins everything.
      }
    });
  }

  // The order matters: set stopping and shut down the known sockets, close the acceptor, join the
  // accept thread, and only then join the connections. A second call finds nothing left to join.
  // Since connection threads are joined here, a handler running on one must not call it.
  void stop() {
    std::lock_guard stop_lock(stop_mutex);
    {
      std::lock_guard lock(mutex);
      stopping = true;
      for (const auto& connection : connections)
        if (connection.fd >= 0) ::shutdown(connection.fd, SHUT_RDWR);
    }
    wake.notify_all();
    // Posted because the acceptor is not thread-safe and belongs to the accept thread; the pending
    // accept then fails and io.run() runs out of work.
    net::post(io, [this] {
      error_code ec;
      acceptor.close(ec);
    });
    if (accept_thread.joinable()) accept_thread.join();
    // The accept thread is gone, so nobody adds to or reaps the list any more.
    for (auto& connection : connections)
      if (connection.thread.joinable()) connection.thread.join();
    // Taken only after the joins, because each connection thread needs mutex to finish.
    std::lock_guard lock(mutex);
    connections.clear();
  }

  void accept_next() {
    acceptor.async_accept([this](const error_code& ec, tcp::socket socket) {
      if (ec) return;  // closed by stop(), or out of descriptors
      accepted.fetch_add(1);
      try {
        spawn(std::move(socket));
      } catch (...) {
        // No thread for this one; the socket closed with the lambda.
      }
      accept_next();
    });
  }

  void spawn(tcp::socket socket) {
    std::lock_guard lock(mutex);
    for (auto it = connections.begin(); it != connections.end();) {
      if (it->done) {
        // done is set under mutex at the end of run_connection(), so this join waits only for the
        // thread to return.
        it->thread.join();
        it = connections.erase(it);
      } else {
        ++it;
      }
    }
    // A socket accepted after stop() went through the list would not be shut down, and joining its
    // thread could block; returning here closes it.
    if (stopping) return;
    const auto self = connections.emplace(connections.end());
    self->fd = socket.native_handle();
    try {
      // The new thread touches *self only under mutex, held here, so it cannot see a half-filled
      // entry. List iterators stay valid while other entries come and go.
      self->thread = std::thread([this, self, s = std::move(socket)]() mutable { run_connection(s, self); });
    } catch (...) {
      connections.erase(self);
      throw;
    }
  }

  void run_connection(tcp::socket& socket, Connections::iterator self) {
    try {
      if (tls) {
        ssl::stream<tcp::socket&> stream(socket, *tls);
        error_code ec;
        stream.handshake(ssl::stream_base::server, ec);
        if (!ec) serve(stream);
      } else {
        serve(socket);
      }
    } catch (...) {
      // A handler or the wire failed; this connection ends, the server goes on.
    }
    {
      std::lock_guard lock(mutex);
      self->fd = -1;  // before close, so stop() never shuts down a reused descriptor
    }
    error_code ec;
    socket.shutdown(tcp::socket::shutdown_both, ec);
    socket.close(ec);
    std::lock_guard lock(mutex);
    self->done = true;
  }

  template <class Stream>
  void serve(Stream& stream) {
    // Kept across requests because a read may pull in the first bytes of the next one on a
    // keep-alive connection.
    beast::flat_buffer buffer;
    while (!is_stopping()) {
      http::request_parser<http::string_body> parser;
      parser.header_limit(kHeaderLimit);
      parser.body_limit(kBodyLimit);
      error_code ec;
      http::read_header(stream, buffer, parser, ec);
      if (ec) return;
      // Large uploads (curl: above 1 MiB) wait for this before sending the body.
      if (!parser.is_done() &&
          text::iequals(text::trim(view(parser.get()[http::field::expect])), "100-continue")) {
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        net::write(stream, net::buffer(kContinue.data(), kContinue.size()), ec);
        if (ec) return;
      }
      if (!parser.is_done()) {
        http::read(stream, buffer, parser, ec);
        if (ec) return;
      }

      BeastRequest message = parser.release();
      const bool keep_alive = message.keep_alive();
      const bool upgrade = websocket::is_upgrade(message);
      const Request request = to_request(message);

      if (upgrade) {
        // An upgrade to a path without a WebSocket handler falls through to the ordinary routes.
        if (const WsHandler handler = router.websocket_for(request.path)) {
          // dispatch() is bypassed here, so the request is recorded separately, before the gate
          // can refuse it.
          router.record(request);
          if (const WsGate gate = router.websocket_gate_for(request.path)) {
            if (const auto refusal = gate(request)) {
              send(stream, *refusal, false);
              return;
            }
          }
          BeastWsSession<Stream> session(stream, ws_host(beast::get_lowest_layer(stream)));
          if (session.accept(message)) {
            handler(request, session);
            session.close();
          }
          return;
        }
      }

      const Reply reply = router.dispatch(request);
      if (!send(stream, reply, request.method == "HEAD")) return;
      if (!keep_alive) return;
    }
  }

  // False when the connection must end: dropped, stalled, stopped, or the write failed.
  template <class Stream>
  bool send(Stream& stream, const Reply& reply, bool head_only) {
    // pause() returns false during a stop even for a zero delay, so nothing is written then.
    if (!pause(reply.delay) || reply.drop_connection) return false;
    const std::string head = reply_head(reply);
    // Only the bytes sent are cut down; reply_head() still declares the full length unless the
    // handler set its own. A 10-byte body with stall_after_body_bytes 4 announces 10, sends 4, and
    // leaves the client waiting for stall_for before the connection closes.
    std::size_t body_bytes = (head_only || !reply_may_have_body(reply.status)) ? 0 : reply.body.size();
    if (reply.stall_after_headers) body_bytes = 0;
    if (reply.stall_after_body_bytes) body_bytes = std::min(body_bytes, *reply.stall_after_body_bytes);
    error_code ec;
    // Each body byte follows its own pause, so 10 bytes at 5 ms take at least 50 ms, and a stop
    // can cut the trickle short.
    if (reply.trickle_every.count() > 0) {
      net::write(stream, net::buffer(head), ec);
      for (std::size_t sent = 0; !ec && sent < body_bytes; ++sent) {
        if (!pause(reply.trickle_every)) return false;
        net::write(stream, net::buffer(reply.body.data() + sent, 1), ec);
      }
      return !ec;
    }
    const std::array buffers{net::const_buffer(head.data(), head.size()),
                             net::const_buffer(reply.body.data(), body_bytes)};
    net::write(stream, buffers, ec);
    if (ec) return false;
    if (reply.stall_after_headers || reply.stall_after_body_bytes) {
      pause(reply.stall_for);
      return false;
    }
    return true;
  }

  // The callbacks refer to this Impl and to the socket, so the session must not outlive either.
  // Frames go in under mutex since sessions on several threads append to them.
  WsHost ws_host(tcp::socket& socket) {
    return WsHost{[this](WsFrame frame) {
                    std::lock_guard lock(mutex);
                    frames.push_back(std::move(frame));
                  },
                  [this](std::chrono::milliseconds duration) { return pause(duration); },
                  [&socket] {
                    error_code ec;
                    socket.shutdown(tcp::socket::shutdown_both, ec);
                  }};
  }

  // Sleeps unless the server stops first; false when it did.
  bool pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex);
    if (duration.count() <= 0) return !stopping;
    // Checking stopping under mutex means a stop between the check and the wait is not missed; the
    // predicate also absorbs spurious wakeups.
    return !wake.wait_for(lock, duration, [this] { return stopping; });
  }

  bool is_stopping() {
    std::lock_guard lock(mutex);
    return stopping;
  }

  Options options;
  Router router;
  std::string ca_pem;
  // Declared before acceptor, which is built from it and must be destroyed first.
  net::io_context io;
  // Holds a value only when options.tls is set; run_connection() tests it to choose between TLS
  // and plain.
  std::optional<ssl::context> tls;
  tcp::acceptor acceptor{io};
  std::uint16_t bound_port = 0;
  std::thread accept_thread;
  std::atomic<std::size_t> accepted{0};

  std::mutex stop_mutex;  // serialises stop() calls
  std::mutex mutex;       // guards stopping and connections
  std::condition_variable wake;
  bool stopping = false;
  Connections connections;
  std::vector<WsFrame> frames;  // guarded by mutex
};

Server::Server() : Server(Options{}) {}
Server::Server(Options options) : Server(options, 0) {}
Server::Server(Options options, std::uint16_t port) : impl_(std::make_unique<Impl>(options)) {
  impl_->start(port);
}
// Joins the threads before impl_ is destroyed; destroying a joinable std::thread would end the
// process.
Server::~Server() { stop(); }

std::uint16_t Server::port() const { return impl_->bound_port; }

std::string Server::base_url() const {
  return (impl_->options.tls ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(port()) + "/";
}

const std::string& Server::ca_pem() const { return impl_->ca_pem; }

void Server::on(std::string method, std::string path, Handler handler) {
  impl_->router.on(std::move(method), std::move(path), std::move(handler));
}
void Server::on_prefix(std::string method, std::string path_prefix, Handler handler) {
  impl_->router.on_prefix(std::move(method), std::move(path_prefix), std::move(handler));
}
void Server::on_websocket(std::string path, WsHandler handler, WsGate gate) {
  impl_->router.on_websocket(std::move(path), std::move(handler), std::move(gate));
}
void Server::fallback(Handler handler) { impl_->router.fallback(std::move(handler)); }
// Fills in just the method and path, the only fields find() reads, and records nothing. With no
// matching route it returns the fallback. The path is compared as given, so it should carry no
// query.
Handler Server::handler_for(std::string method, std::string path) const {
  Request request;
  request.method = std::move(method);
  request.path = std::move(path);
  return impl_->router.find(request);
}

std::vector<Request> Server::requests() const { return impl_->router.requests(); }
std::size_t Server::count(std::string_view method, std::string_view path) const {
  return impl_->router.count(method, path);
}
void Server::clear_requests() { impl_->router.clear_requests(); }
std::size_t Server::connections_accepted() const { return impl_->accepted.load(); }

std::vector<WsFrame> Server::ws_frames() const {
  // The copy is made under mutex because sessions may still be appending frames.
  std::lock_guard lock(impl_->mutex);
  return impl_->frames;
}

void Server::clear_ws_frames() {
  std::lock_guard lock(impl_->mutex);
  impl_->frames.clear();
}

void Server::stop() { impl_->stop(); }

}  // namespace quillora::fake
