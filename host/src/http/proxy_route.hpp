#pragma once
// Which proxy a connection to the service goes through: the one the environment names (read
// as curl reads it, no_proxy included), else the desktop's, from GLib's proxy resolver (the
// answer the web view gets). The HTTPS calls and dictation both ask here, so they take one
// route.
#include <optional>
#include <string>
#include <string_view>

namespace quillora::http {

// The proxy's address for a connection to scheme://host:port, as a URL with its credentials
// (curl's own form); empty for a direct connection. `scheme` is "https" or "http".
std::string proxy_for(std::string_view scheme, std::string_view host, std::string_view port);

// Whether the no_proxy list (curl's form: names, their subdomains, addresses, IPv4 ranges
// in CIDR, "*") holds the host.
bool no_proxy_matches(std::string_view list, std::string_view host);

struct ProxyAddress {
  std::string scheme;  // "http" or "https"; another is refused by its user
  std::string host;    // without brackets for an IPv6 literal
  std::string port;
  std::string user;  // percent-decoded; a secret, as the password
  std::string password;
};

// A proxy URL as proxy_for answers it; a missing scheme is "http", a missing port 1080, as
// curl has them. Nothing when it does not parse.
std::optional<ProxyAddress> parse_proxy_url(std::string_view url);

}  // namespace quillora::http
