// The only translation unit of the host with Beast (about a minute to compile); the connecting
// race beside it, address_race.cpp, has Asio alone.
#include "dictation/ws_connection.hpp"

#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>

#include <array>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "dictation/address_race.hpp"
#include "dictation/name_lookup.hpp"
#include "dictation/proxy_tunnel.hpp"
#include "dictation/trusted_roots.hpp"
#include "http/proxy_route.hpp"

namespace quillora {
namespace {

namespace net = boost::asio;
namespace ssl = net::ssl;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;
using quillora::http::TransportError;
using Opened = std::optional<TransportError>;  // nothing when open, else why not

bool is_ip_literal(const std::string& host) {
  error_code ec;
  net::ip::make_address(host, ec);
  return !ec;
}

// The lookup's addresses as Asio's endpoints.
std::vector<tcp::endpoint> endpoints_of(const std::vector<ResolvedAddress>& addresses) {
  std::vector<tcp::endpoint> endpoints;
  for (const auto& resolved : addresses) {
    tcp::endpoint endpoint;
    if (resolved.length > endpoint.capacity()) continue;
    std::memcpy(endpoint.data(), &resolved.address, resolved.length);
    endpoint.resize(resolved.length);
    endpoints.push_back(endpoint);
  }
  return endpoints;
}

// What the connection holds of the service's messages before it stops reading until the
// loop has taken some: the socket's own buffers then hold the service back.
constexpr std::size_t kInboxMessages = 64;

// How long an opening that ran out of time waits for its attempts to wind down.
constexpr std::chrono::seconds kCleanUpLimit{1};

class Driver {
 public:
  virtual ~Driver() = default;
  // Connect (to the proxy, and through its tunnel, when there is one), TLS, handshake; `done`
  // is called once on the I/O thread. `endpoints` are the proxy's then.
  virtual void open(net::io_context& io, const WsAddress& address,
                    const std::vector<tcp::endpoint>& endpoints,
                    const std::optional<quillora::http::ProxyAddress>& proxy, std::string authorization,
                    std::function<void(Opened)> done) = 0;
  // Reads message after message while `arrived` answers true; then stops until called again.
  virtual void read(std::function<bool(WsInbound)> arrived) = 0;
  virtual void write(WsConnection::Frame frame, std::shared_ptr<std::string> payload,
                     std::function<void(bool)> done) = 0;
  virtual void abort() = 0;
};

template <class Ws>
class WsDriver final : public Driver {
 public:
  template <class... Args>
  explicit WsDriver(Args&&... args) : ws_(std::forward<Args>(args)...) {}

  void open(net::io_context& io, const WsAddress& address, const std::vector<tcp::endpoint>& endpoints,
            const std::optional<quillora::http::ProxyAddress>& proxy, std::string authorization,
            std::function<void(Opened)> done) override {
    address_ = address;
    authorization_ = std::move(authorization);
    done_ = std::move(done);
    race_ = AddressRace::start(io, endpoints, beast::get_lowest_layer(ws_), [this, proxy](bool connected) {
      race_.reset();
      if (!connected) return finish(proxy ? TransportError::proxy_refused : TransportError::connect);
      if (!proxy) return secure();
      const bool v6 = address_.host.find(':') != std::string::npos;
      const std::string authority = (v6 ? "[" + address_.host + "]" : address_.host) + ":" + address_.port;
      tunnel_ = ProxyTunnel::start(beast::get_lowest_layer(ws_), authority, *proxy, [this](Opened tunnelled) {
        tunnel_.reset();
        if (tunnelled) return finish(tunnelled);
        secure();
      });
    });
  }

  void read(std::function<bool(WsInbound)> arrived) override {
    if (closing_) return;
    reading_ = true;
    ws_.async_read(buffer_, [this, arrived = std::move(arrived)](const error_code& ec, std::size_t) mutable {
      reading_ = false;
      // The read was ended to make way for the close, or the message came as the close did;
      // a close that waits for a write is started by that write.
      if (closing_) {
        if (!close_waits_) write_close();
        return;
      }
      if (ec) {
        arrived(WsInbound{ec == websocket::error::closed ? WsInbound::Kind::closed : WsInbound::Kind::failed,
                          {}});
        return;
      }
      WsInbound message{ws_.got_binary() ? WsInbound::Kind::binary : WsInbound::Kind::text,
                        beast::buffers_to_string(buffer_.data())};
      buffer_.consume(buffer_.size());
      // A message of megabytes leaves no buffer of that size behind.
      if (buffer_.capacity() > kKeptBufferBytes) buffer_.shrink_to_fit();
      if (arrived(std::move(message))) read(std::move(arrived));
    });
  }

  void write(WsConnection::Frame frame, std::shared_ptr<std::string> payload,
             std::function<void(bool)> done) override {
    if (frame == WsConnection::Frame::close) {
      close_done_ = std::move(done);
      closing_ = true;
      if (!writing_) return begin_close();
      // The close can only follow the frame under way. A socket with room is still being
      // drained, and the frame will be flushed; one without has a service that stopped
      // reading, and the connection is dropped at once.
      if (socket_has_room()) {
        close_waits_ = true;
        return;
      }
      abort();
      return close_written(false);
    }
    ws_.binary(frame == WsConnection::Frame::binary);
    writing_ = true;
    ws_.async_write(net::buffer(*payload),
                    [this, payload, done = std::move(done)](const error_code& ec, std::size_t) {
                      writing_ = false;
                      done(!ec);
                      if (!close_waits_) return;
                      close_waits_ = false;
                      if (ec) return close_written(false);
                      begin_close();
                    });
  }

  void abort() override {
    if (race_) race_->abandon();
    error_code ec;
    beast::get_lowest_layer(ws_).close(ec);
  }

 private:
  void secure() {
    if constexpr (std::is_same_v<typename Ws::next_layer_type, tcp::socket>) {
      handshake();
    } else {
      SSL* native = ws_.next_layer().native_handle();
      // The host is looked for in the subjectAltName alone, as RFC 9525 has it.
      X509_VERIFY_PARAM_set_hostflags(
          SSL_get0_param(native), X509_CHECK_FLAG_NEVER_CHECK_SUBJECT | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      if (is_ip_literal(address_.host)) {
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(native), address_.host.c_str()) != 1)
          return finish(TransportError::tls);
      } else {
        if (SSL_set_tlsext_host_name(native, address_.host.c_str()) != 1) return finish(TransportError::tls);
        if (SSL_set1_host(native, address_.host.c_str()) != 1) return finish(TransportError::tls);
      }
      ws_.next_layer().async_handshake(ssl::stream_base::client, [this, native](const error_code& ec) {
        if (ec) return finish(certificate_refusal(SSL_get_verify_result(native)));
        handshake();
      });
    }
  }

  // Beast's own close would wait for the service's answering close, and the read it keeps
  // may answer a ping meanwhile: the read is ended first, then the frame written.
  void begin_close() {
    if (!reading_) return write_close();
    error_code ec;
    beast::get_lowest_layer(ws_).cancel(ec);
  }

  bool socket_has_room() {
    pollfd polled{beast::get_lowest_layer(ws_).native_handle(), POLLOUT, 0};
    return ::poll(&polled, 1, 0) == 1 && (polled.revents & POLLOUT) != 0;
  }

  // A close frame without status code or reason, masked as a client's frames are, written
  // straight to the layer below the WebSocket; done once it is flushed.
  void write_close() {
    close_frame_[0] = 0x88;  // FIN, close
    close_frame_[1] = 0x80;  // masked, no payload
    if (RAND_bytes(close_frame_.data() + 2, 4) != 1) return close_written(false);
    net::async_write(ws_.next_layer(), net::buffer(close_frame_),
                     [this](const error_code& ec, std::size_t) { close_written(!ec); });
  }

  void close_written(bool ok) {
    if (auto done = std::move(close_done_)) {
      close_done_ = nullptr;
      done(ok);
    }
  }

  void handshake() {
    // One message, one frame, whatever its size.
    ws_.auto_fragment(false);
    ws_.set_option(websocket::stream_base::decorator([this](websocket::request_type& request) {
      request.erase(http::field::user_agent);
      request.set(http::field::authorization, authorization_);
    }));
    ws_.async_handshake(address_.host_header, address_.target, [this](const error_code& ec) {
      authorization_.assign(authorization_.size(), '\0');
      finish(ec ? Opened(TransportError::other) : Opened());
    });
  }

  // Why a TLS handshake failed, from the chain's verification.
  static TransportError certificate_refusal(long verified) {
    if (verified == X509_V_OK) return TransportError::tls;
    if (verified == X509_V_ERR_CERT_HAS_EXPIRED || verified == X509_V_ERR_CERT_NOT_YET_VALID)
      return TransportError::certificate_clock;
    return TransportError::certificate;
  }

  void finish(Opened outcome) {
    if (auto done = std::move(done_)) {
      done_ = nullptr;
      done(outcome);
    }
  }

  static constexpr std::size_t kKeptBufferBytes = 64 * 1024;

  Ws ws_;
  beast::flat_buffer buffer_;
  WsAddress address_;
  std::string authorization_;
  std::function<void(Opened)> done_;
  std::shared_ptr<AddressRace> race_;    // while connecting
  std::shared_ptr<ProxyTunnel> tunnel_;  // while the proxy opens the tunnel
  bool reading_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool close_waits_ = false;  // the close is written once the write under way is done
  std::array<unsigned char, 6> close_frame_{};
  std::function<void(bool)> close_done_;
};

using PlainWs = websocket::stream<tcp::socket>;
using TlsWs = websocket::stream<ssl::stream<tcp::socket>>;

}  // namespace

struct WsConnection::Impl {
  net::io_context io{1};
  std::optional<ssl::context> tls;
  std::unique_ptr<Driver> driver;
  std::shared_ptr<Wakeup> wakeup;
  std::optional<net::executor_work_guard<net::io_context::executor_type>> work;
  std::thread thread;

  std::mutex lock;  // guards the inbox, its reading state and the send outcome
  std::deque<WsInbound> inbox;
  std::size_t inbox_bytes = 0;
  bool read_paused = false;
  std::optional<bool> outcome{true};
  std::uint64_t sends = 0;  // a send ended by a cancel finishes after the close has started

  bool inbox_has_room() const { return inbox.size() < kInboxMessages && inbox_bytes < kInboxHoldBytes; }

  // On the I/O thread: keeps the message; false when reading is to pause.
  bool arrived(WsInbound message) {
    bool room = false;
    {
      std::lock_guard guard(lock);
      inbox_bytes += message.data.size();
      inbox.push_back(std::move(message));
      room = inbox_has_room();
      read_paused = !room;
    }
    wakeup->post();
    return room;
  }

  void read() {
    driver->read([this](WsInbound message) { return arrived(std::move(message)); });
  }

  void sent(std::uint64_t send, bool ok) {
    {
      std::lock_guard guard(lock);
      if (send != sends) return;
      outcome = ok;
    }
    wakeup->post();
  }
};

Result<std::unique_ptr<WsConnection>, TransportError> WsConnection::open(const WsAddress& address,
                                                                         std::string authorization,
                                                                         const WsOpenSettings& settings,
                                                                         std::shared_ptr<Wakeup> wakeup) {
  const auto started = std::chrono::steady_clock::now();
  auto impl = std::make_unique<Impl>();
  impl->wakeup = std::move(wakeup);
  try {
    if (address.tls) {
      impl->tls.emplace(ssl::context::tls_client);
      SSL_CTX* context = impl->tls->native_handle();
      SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
      impl->tls->set_verify_mode(ssl::verify_peer);
      // The compiled-in roots, and the system's store beside them as the HTTPS calls have it:
      // a clinic whose firewall inspects TLS installs its root there.
      if (!trust_pem_certificates(context, web_root_certificates())) return Failure{TransportError::other};
      SSL_CTX_set_default_verify_paths(context);
#ifdef QUILLORA_DICTATION_TEST_TRUST
      if (!settings.extra_ca_pem.empty() && !trust_pem_certificates(context, settings.extra_ca_pem))
        return Failure{TransportError::other};
#endif
      impl->driver = std::make_unique<WsDriver<TlsWs>>(impl->io, *impl->tls);
    } else {
      impl->driver = std::make_unique<WsDriver<PlainWs>>(impl->io);
    }

    // The route the HTTPS calls take: through the same proxy, when there is one.
    std::optional<quillora::http::ProxyAddress> proxy;
    if (const std::string named =
            quillora::http::proxy_for(address.tls ? "https" : "http", address.host, address.port);
        !named.empty()) {
      proxy = quillora::http::parse_proxy_url(named);
      if (!proxy || proxy->scheme != "http") return Failure{TransportError::proxy_refused};
    }
    const TransportError unreached = proxy ? TransportError::proxy_refused : TransportError::connect;
    const auto addresses = look_up_addresses(proxy ? proxy->host : address.host,
                                             proxy ? proxy->port : address.port, started + settings.limit);
    if (!addresses) return Failure{TransportError::timeout};
    const auto endpoints = endpoints_of(*addresses);
    if (endpoints.empty()) return Failure{unreached};
    std::optional<Opened> opened;
    impl->driver->open(impl->io, address, endpoints, proxy, std::move(authorization),
                       [&opened](Opened outcome) { opened = outcome; });
    if (proxy) {
      OPENSSL_cleanse(proxy->password.data(), proxy->password.size());
      OPENSSL_cleanse(proxy->user.data(), proxy->user.size());
    }
    impl->io.run_until(started + settings.limit);
    if (!opened) {
      // What was under way ends as its sockets close; a handler that would start more is not
      // waited for past a second.
      impl->driver->abort();
      impl->io.restart();
      impl->io.run_for(kCleanUpLimit);
      return Failure{TransportError::timeout};
    }
    if (*opened) return Failure{**opened};

    impl->io.restart();
    impl->work.emplace(impl->io.get_executor());
    Impl* raw = impl.get();
    impl->read();
    impl->thread = std::thread([raw] {
      try {
        raw->io.run();
      } catch (...) {
        raw->arrived(WsInbound{WsInbound::Kind::failed, {}});
      }
    });
  } catch (...) {
    return Failure{TransportError::other};
  }
  return std::unique_ptr<WsConnection>(new WsConnection(std::move(impl)));
}

WsConnection::WsConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WsConnection::~WsConnection() {
  abort();
  impl_->work.reset();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::optional<WsInbound> WsConnection::next_message() {
  std::optional<WsInbound> message;
  bool resume = false;
  {
    std::lock_guard guard(impl_->lock);
    if (impl_->inbox.empty()) return std::nullopt;
    message = std::move(impl_->inbox.front());
    impl_->inbox.pop_front();
    impl_->inbox_bytes -= message->data.size();
    resume = impl_->read_paused && impl_->inbox_has_room();
    if (resume) impl_->read_paused = false;
  }
  if (resume) {
    Impl* raw = impl_.get();
    net::post(impl_->io, [raw] { raw->read(); });
  }
  return message;
}

std::size_t WsConnection::held_bytes() const {
  std::lock_guard guard(impl_->lock);
  return impl_->inbox_bytes;
}

bool WsConnection::reading_paused() const {
  std::lock_guard guard(impl_->lock);
  return impl_->read_paused;
}

void WsConnection::start_send(Frame frame, std::string payload) {
  std::uint64_t send = 0;
  {
    std::lock_guard guard(impl_->lock);
    impl_->outcome.reset();
    send = ++impl_->sends;
  }
  auto shared = std::make_shared<std::string>(std::move(payload));
  Impl* raw = impl_.get();
  net::post(impl_->io, [raw, frame, shared, send] {
    raw->driver->write(frame, shared, [raw, send](bool ok) { raw->sent(send, ok); });
  });
}

std::optional<bool> WsConnection::send_outcome() {
  std::lock_guard guard(impl_->lock);
  return impl_->outcome;
}

void WsConnection::abort() {
  Impl* raw = impl_.get();
  net::post(impl_->io, [raw] { raw->driver->abort(); });
}

}  // namespace quillora
