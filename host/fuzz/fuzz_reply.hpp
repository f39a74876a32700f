#pragma once
// Fuzz input read as a service reply, in a text form that seeds can be written in:
//   200 complete            status, then complete | failed | too_large (complete if absent)
//   x-quillora-report-id: …  header lines up to the first empty line (names as they stand)
//
//   body…                   everything after the empty line
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/http_client.hpp"

namespace quillora::fuzz {

inline http::Response reply_from_bytes(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const auto next_line = [&rest]() {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return line;
  };
  http::Response reply;
  std::string_view first = next_line();
  std::size_t digits = 0;
  while (digits < first.size() && digits < 3 && first[digits] >= '0' && first[digits] <= '9') {
    reply.status = reply.status * 10 + (first[digits] - '0');
    ++digits;
  }
  first.remove_prefix(digits);
  if (first.find("failed") != std::string_view::npos) reply.body_state = http::BodyState::failed;
  if (first.find("too_large") != std::string_view::npos) reply.body_state = http::BodyState::too_large;
  while (!rest.empty()) {
    const std::string_view line = next_line();
    if (line.empty()) break;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    reply.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
  }
  reply.body = std::string(rest);
  return reply;
}

}  // namespace quillora::fuzz
