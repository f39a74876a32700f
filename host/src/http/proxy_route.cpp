/*
 * Chooses the proxy for a request and splits proxy addresses into their parts. A proxy named in
 * the environment wins, unless the no_proxy list covers the host; with none named, the desktop's
 * resolver is asked and its answer kept briefly in a process-wide map under a lock. An empty
 * result means a direct connection throughout. Parsing an address is a separate step that does no
 * lookup.
 */
#include "http/proxy_route.hpp"

#include <arpa/inet.h>
#include <gio/gio.h>

#include <algorithm>
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace quillora::http {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// An unset variable and an empty one look the same, so an empty https_proxy falls through to the
// next name.
std::string_view env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

// curl reads http_proxy only in lower case (a CGI program's HTTP_PROXY is a request header).
std::string_view environment_proxy(std::string_view scheme) {
  std::string_view found = scheme == "https" ? env("https_proxy") : env("http_proxy");
  if (found.empty() && scheme == "https") found = env("HTTPS_PROXY");
  if (found.empty()) found = env("all_proxy");
  if (found.empty()) found = env("ALL_PROXY");
  return found;
}

bool in_ipv4_range(std::string_view host, std::string_view range) {
  const auto slash = range.find('/');
  if (slash == std::string_view::npos) return false;
  in_addr address{};
  in_addr network{};
  const std::string host_text(host);
  const std::string network_text(range.substr(0, slash));
  if (inet_pton(AF_INET, host_text.c_str(), &address) != 1 ||
      inet_pton(AF_INET, network_text.c_str(), &network) != 1)
    return false;
  const std::string bits_text(range.substr(slash + 1));
  // At most two digits, so atoi cannot overflow; a sign or a stray character refuses the range.
  if (bits_text.empty() || bits_text.size() > 2 ||
      !std::all_of(bits_text.begin(), bits_text.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return false;
  const int bits = std::atoi(bits_text.c_str());
  if (bits > 32) return false;
  const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
  return (ntohl(address.s_addr) & mask) == (ntohl(network.s_addr) & mask);
}

// What GLib's resolver answers for the address: its first proxy, or empty for direct.
std::string ask_the_desktop(const std::string& uri) {
  GError* error = nullptr;
  gchar** proxies = g_proxy_resolver_lookup(g_proxy_resolver_get_default(), uri.c_str(), nullptr, &error);
  if (error) g_error_free(error);
  std::string chosen;
  // A failed lookup leaves the list null and so counts as direct. Entries after the first are not
  // tried.
  if (proxies && proxies[0] && std::strcmp(proxies[0], "direct://") != 0) chosen = proxies[0];
  g_strfreev(proxies);
  return chosen;
}

// libproxy's resolver (GLib's outside GNOME) takes up to tens of milliseconds an answer: an
// answer serves the calls of the next seconds.
constexpr auto kDesktopAnswerAge = std::chrono::seconds(10);

std::string desktop_proxy(std::string_view scheme, std::string_view host, std::string_view port) {
  // Only an IPv6 literal holds a colon here, since the port comes separately; it needs brackets to
  // stand in a URI.
  const bool v6 = host.find(':') != std::string_view::npos;
  std::string uri(scheme);
  uri += "://";
  // Appended piece by piece: GCC's -O3 reads "[" + std::string(host) as a copy past any size.
  if (v6) uri += '[';
  uri += host;
  if (v6) uri += ']';
  uri += ':';
  uri += port;
  uri += '/';
  struct Answer {
    std::string proxy;
    std::chrono::steady_clock::time_point at;
  };
  static std::mutex lock;
  static std::map<std::string, Answer> answers;
  // One lookup at a time: calls that arrive meanwhile take its answer rather than ask again.
  std::lock_guard guard(lock);
  // Read after the lock is taken, so time spent waiting for another call's lookup counts towards
  // an answer's age.
  const auto now = std::chrono::steady_clock::now();
  const auto found = answers.find(uri);
  if (found != answers.end() && now - found->second.at < kDesktopAnswerAge) return found->second.proxy;
  std::string proxy = ask_the_desktop(uri);
  // Stamped after the lookup, so a slow one does not use up the answer's lifetime. Direct and
  // failed answers are kept too, as an empty string.
  answers[uri] = Answer{proxy, std::chrono::steady_clock::now()};
  return proxy;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits are checked first, so stoi cannot throw. "p%40ss" becomes "p@ss", while a
    // cut-off "%4" or a "%zz" stays as written.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

bool no_proxy_matches(std::string_view list, std::string_view host) {
  std::string name = lower(host);
  if (!name.empty() && name.back() == '.') name.pop_back();
  std::size_t start = 0;
  // With end at the list's size, start moves one past it and the loop ends; an empty list gives
  // one empty entry and no match.
  while (start <= list.size()) {
    std::size_t end = list.find_first_of(", \t", start);
    if (end == std::string_view::npos) end = list.size();
    std::string entry = lower(list.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    if (entry == "*") return true;
    // Hosts are compared without brackets, so "[::1]" in the list has to lose its own.
    if (entry.front() == '[' && entry.back() == ']') entry = entry.substr(1, entry.size() - 2);
    if (entry.find('/') != std::string::npos) {
      if (in_ipv4_range(name, entry)) return true;
      continue;
    }
    if (entry.front() == '.') entry.erase(0, 1);
    if (!entry.empty() && entry.back() == '.') entry.pop_back();
    if (entry.empty()) continue;
    if (name == entry) return true;
    // The character before the suffix must be a dot. For entry "example.org" (11 characters),
    // "api.example.org" (15) has one at index 3 and matches; "badexample.org" (14) has "d" at
    // index 2 and does not.
    if (name.size() > entry.size() && name.ends_with(entry) && name[name.size() - entry.size() - 1] == '.')
      return true;
  }
  return false;
}

std::string proxy_for(std::string_view scheme, std::string_view host, std::string_view port) {
  const std::string_view named = environment_proxy(scheme);
  // The no_proxy list is read only for a proxy from the environment; the desktop's answer is taken
  // as it comes.
  if (named.empty()) return desktop_proxy(scheme, host, port);
  std::string_view excluded = env("no_proxy");
  if (excluded.empty()) excluded = env("NO_PROXY");
  if (no_proxy_matches(excluded, host)) return {};
  return std::string(named);
}

std::optional<ProxyAddress> parse_proxy_url(std::string_view url) {
  std::string text(url);
  // Without a scheme, "proxy:3128" would be read as a URI whose scheme is "proxy".
  if (text.find("://") == std::string::npos) text = "http://" + text;
  const auto parsed = boost::urls::parse_uri(text);
  if (!parsed || !parsed->has_authority()) return std::nullopt;
  const boost::urls::url_view& view = *parsed;
  ProxyAddress proxy;
  proxy.scheme = lower(view.scheme());
  // For an IPv6 literal host() keeps the brackets and host_address() leaves them out.
  proxy.host = view.host_type() == boost::urls::host_type::ipv6 ? std::string(view.host_address())
                                                                : std::string(view.host());
  if (proxy.host.empty()) return std::nullopt;
  proxy.port = view.has_port() ? std::string(view.port()) : std::string("1080");
  if (view.has_userinfo()) {
    // Decoded only after the URL has been split, so an encoded "@" or ":" in the login cannot
    // shift where the host begins.
    proxy.user = percent_decoded(view.encoded_user());
    proxy.password = percent_decoded(view.encoded_password());
  }
  return proxy;
}

}  // namespace quillora::http
