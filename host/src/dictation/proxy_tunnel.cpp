/*
 * Opens the tunnel in three steps: start() writes the CONNECT request, read_reply() reads the
 * answer's head, and replied() turns its status into the result given to the callback. Each
 * pending handler holds a shared pointer to the tunnel, so it lives until the last one has run.
 * The socket is held by reference and must outlast them.
 */
#include "dictation/proxy_tunnel.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <charconv>

namespace quillora {

namespace net = boost::asio;
using error_code = boost::system::error_code;

namespace {

std::string base64(const std::string& text) {
  // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
  // appends: 5 bytes need 4 * (7 / 3) + 1 = 9, and the resize below leaves 8.
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  out.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return out;
}

void wipe(std::string& secret) {
  // Overwritten before clear(), which only resets the length and would leave the bytes in memory.
  OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

}  // namespace

int tunnel_reply_status(std::string_view head) {
  if (!head.starts_with("HTTP/1.")) return 0;
  const auto space = head.find(' ');
  // Three characters must follow the space: in "HTTP/1.1 200" it is at index 8, so at least 12 are
  // needed.
  if (space == std::string_view::npos || head.size() < space + 4) return 0;
  int status = 0;
  const char* first = head.data() + space + 1;
  const auto [end, ec] = std::from_chars(first, first + 3, status);
  return ec == std::errc() && end == first + 3 ? status : 0;
}

ProxyTunnel::ProxyTunnel(net::ip::tcp::socket& socket, Done done) : socket_(socket), done_(std::move(done)) {}

ProxyTunnel::~ProxyTunnel() { wipe(request_); }

std::shared_ptr<ProxyTunnel> ProxyTunnel::start(net::ip::tcp::socket& socket, const std::string& authority,
                                                const http::ProxyAddress& proxy, Done done) {
  auto tunnel = std::make_shared<ProxyTunnel>(socket, std::move(done));
  std::string& request = tunnel->request_;
  request = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
  if (!proxy.user.empty() || !proxy.password.empty()) {
    std::string credentials = proxy.user + ":" + proxy.password;
    std::string encoded = base64(credentials);
    request += "Proxy-Authorization: Basic " + encoded + "\r\n";
    wipe(credentials);
    wipe(encoded);
  }
  request += "\r\n";
  // The write refers to request_ without copying it, so the string must stay unchanged until this
  // handler runs.
  net::async_write(socket, net::buffer(request), [tunnel](const error_code& ec, std::size_t) {
    wipe(tunnel->request_);
    if (ec) {
      if (auto finished = std::move(tunnel->done_)) finished(http::TransportError::proxy_refused);
      return;
    }
    tunnel->read_reply();
  });
  return tunnel;
}

void ProxyTunnel::read_reply() {
  net::async_read_until(
      socket_, net::dynamic_buffer(reply_, kTunnelReplyBytes), "\r\n\r\n",
      [self = shared_from_this()](const error_code& ec, std::size_t length) { self->replied(ec, length); });
}

// A head over the size limit arrives here as an error. `length` ends at the blank line, while
// reply_ holds everything received: a 39-byte head with 5 bytes behind it gives 39 against 44.
void ProxyTunnel::replied(const error_code& ec, std::size_t length) {
  auto finished = std::move(done_);
  if (!finished) return;
  if (ec) return finished(http::TransportError::proxy_refused);
  const int status = tunnel_reply_status(reply_);
  if (status == 407) return finished(http::TransportError::proxy_login);
  // Nothing of the service may come before the client speaks: bytes past the proxy's head
  // are not a tunnel's (a refusal's page may follow its head).
  if (status < 200 || status > 299 || length != reply_.size())
    return finished(http::TransportError::proxy_refused);
  finished(std::nullopt);
}

}  // namespace quillora
