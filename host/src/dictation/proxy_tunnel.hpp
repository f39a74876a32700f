#pragma once
// A CONNECT tunnel through an HTTP proxy, on a socket connected to the proxy: the request
// (with the proxy's credentials in Basic form when its address has them), then the proxy's
// reply read to its blank line and no further, so the service's bytes that follow are the
// TLS or WebSocket layer's.
#include <boost/asio/ip/tcp.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "http/http_client.hpp"
#include "http/proxy_route.hpp"

namespace quillora {

// The proxy's reply to the CONNECT may not be longer than this.
inline constexpr std::size_t kTunnelReplyBytes = 16 * 1024;

class ProxyTunnel : public std::enable_shared_from_this<ProxyTunnel> {
 public:
  using Done = std::function<void(std::optional<http::TransportError>)>;
  // `authority` is the service's "host:port" (an IPv6 host in brackets). `done` is called once,
  // on the I/O thread: nothing when the tunnel is open, else why not.
  static std::shared_ptr<ProxyTunnel> start(boost::asio::ip::tcp::socket& socket,
                                            const std::string& authority, const http::ProxyAddress& proxy,
                                            Done done);

  ProxyTunnel(boost::asio::ip::tcp::socket& socket, Done done);
  ~ProxyTunnel();

 private:
  void read_reply();
  void replied(const boost::system::error_code& ec, std::size_t length);

  boost::asio::ip::tcp::socket& socket_;
  Done done_;
  std::string request_;  // holds the proxy's credentials until written
  std::string reply_;
};

// The status of a proxy's reply head ("HTTP/1.1 200 Connection established"); 0 when none.
int tunnel_reply_status(std::string_view head);

}  // namespace quillora
