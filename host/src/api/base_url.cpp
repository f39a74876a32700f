/*
 * Turns the configured server address into a checked base and joins request paths to it.
 * normalize_base_url trims and parses the text, brings the host to one spelling so that loopback
 * can be recognised, refuses plain HTTP elsewhere and rebuilds the address. resolve_endpoint
 * relies on the final "/" this leaves, because resolving a relative reference replaces whatever
 * follows the last slash of the base. The functions share no state and report failure as a
 * CommandError.
 */
#include "api/base_url.hpp"

#include <boost/url.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <variant>
#include <vector>

namespace quillora {
namespace {

CommandError bad_address() { return {"invalid_configuration", "Endereço do servidor inválido."}; }
CommandError needs_https() { return {"invalid_configuration", "O servidor remoto precisa usar HTTPS."}; }

// The URL standard drops leading and trailing controls and spaces, and tabs and line breaks
// anywhere.
std::string clean(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string out;
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The inner cast is needed because tolower is undefined for a negative char, which a non-ASCII
  // byte can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Reads one part in the base its prefix gives: "10" is 10, "010" is 8 and "0x10" is 16. A bare
// "0x" counts as 0. A digit outside the base, as in "08", or a value over 64 bits gives nullopt.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  int base = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    part.remove_prefix(2);
    if (part.empty()) return 0;
  } else if (part.size() >= 2 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value, base);
  // from_chars stops at the first character it cannot use, so the end is checked to refuse a part
  // such as "12a".
  if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return value;
}

// not_ipv4 leaves the host to be treated as a name; invalid means it ends like an address but is
// none, and the URL is refused.
enum class Ipv4 { not_ipv4, invalid };
// A host such as "127.1" or "0x7f000001" is an IPv4 address under the URL standard.
std::variant<Ipv4, std::string> parse_ipv4_host(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs one step past the end so that the last part is pushed as well.
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      parts.push_back(host.substr(start, i - start));
      start = i + 1;
    }
  }
  // One final dot is allowed, so "127.0.0.1." still has four parts.
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  if (parts.empty() || parts.back().empty()) return Ipv4::not_ipv4;
  const std::string_view last = parts.back();
  // The last part alone decides whether the host is meant as an address: "1.2.example" is a name,
  // while "example.1" is an invalid address.
  const bool last_numeric = std::all_of(last.begin(), last.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
                            (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
                             std::all_of(last.begin() + 2, last.end(), [](char c) {
                               return std::isxdigit(static_cast<unsigned char>(c));
                             }));
  if (!last_numeric) return Ipv4::not_ipv4;
  if (parts.size() > 4) return Ipv4::invalid;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    if (part.empty()) return Ipv4::invalid;
    const auto n = ipv4_number(part);
    if (!n) return Ipv4::invalid;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return Ipv4::invalid;
  }
  // The last number fills all the bytes the others leave. "127.1" has two numbers, so the last
  // gets 5 - 2 = 3 bytes and must be below 2^24; the address is (127 << 24) + 1, or 127.0.0.1. A
  // single number gets 4 bytes, and the limit 2^32 needs the 64-bit type.
  const std::size_t rest_bytes = 5 - numbers.size();
  if (numbers.back() >= (std::uint64_t{1} << (8 * rest_bytes))) return Ipv4::invalid;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string((address >> 24) & 255) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

bool is_allowed_in_reference(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (std::isalnum(u)) return true;
  // "%" is in the list so that escapes already in the text are not encoded twice. A space is not,
  // and becomes "%20".
  static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
  return allowed.find(c) != std::string_view::npos;
}

std::string percent_encode_disallowed(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    if (is_allowed_in_reference(c)) {
      out.push_back(c);
    } else {
      const auto u = static_cast<unsigned char>(c);
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  return out;
}

}  // namespace

CmdResult<std::string> normalize_base_url(std::string_view text) {
  const std::string cleaned = clean(text);
  auto parsed = boost::urls::parse_uri(cleaned);
  if (!parsed) return bad_address();
  boost::urls::url url(*parsed);
  const std::string scheme = lower(url.scheme());
  const bool special = scheme == "http" || scheme == "https";
  if (special && (!url.has_authority() || url.encoded_host().empty())) return bad_address();

  bool loopback = false;
  std::string host(url.encoded_host_and_port());
  if (url.host_type() == boost::urls::host_type::ipv6) {
    loopback = url.host_ipv6_address().is_loopback();
  } else if (url.host_type() == boost::urls::host_type::ipv4) {
    loopback = url.host_ipv4_address().to_uint() == 0x7F000001u;
  } else if (url.host_type() == boost::urls::host_type::name && special) {
    std::string name = lower(url.encoded_host());
    // Boost sees forms such as "127.1" as names, so they are converted here before the loopback
    // test.
    const auto v4 = parse_ipv4_host(name);
    if (std::holds_alternative<Ipv4>(v4)) {
      if (std::get<Ipv4>(v4) == Ipv4::invalid) return bad_address();
    } else {
      name = std::get<std::string>(v4);
    }
    loopback = name == "localhost" || name == "127.0.0.1";
    // Rebuilt from the settled name, so "LOCALHOST:8080" goes into the result as "localhost:8080".
    host = url.has_port() ? name + ":" + std::string(url.port()) : name;
  }
  if (!(scheme == "https" || (scheme == "http" && loopback))) return needs_https();

  // Put together by hand: the query and fragment are dropped and the path gets its final "/".
  std::string out = scheme + ":";
  if (url.has_authority()) {
    out += "//";
    if (url.has_userinfo()) out += std::string(url.encoded_userinfo()) + "@";
    out += host;
  }
  std::string path(url.encoded_path());
  if (path.empty() || path.back() != '/') path += '/';
  out += path;
  return out;
}

CmdResult<std::string> resolve_endpoint(const std::string& base_url, std::string_view relative) {
  while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
  auto base = boost::urls::parse_absolute_uri(base_url);
  if (!base) return bad_address();
  const std::string encoded = percent_encode_disallowed(relative);
  // Accepts relative references only, so text that begins with a scheme, such as "https:", is
  // refused and cannot replace the base.
  auto reference = boost::urls::parse_relative_ref(encoded);
  if (!reference) return bad_address();
  boost::urls::url out;
  if (!boost::urls::resolve(*base, *reference, out)) return bad_address();
  return std::string(out.buffer());
}

}  // namespace quillora
