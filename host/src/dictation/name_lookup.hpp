#pragma once
// The dictation socket's name lookup, bounded by the opening's limit.
#include <sys/socket.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillora {

struct ResolvedAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
};

// The name's IPv4 and IPv6 addresses for a stream connection to `port`, in the C library's
// order. That lookup cannot be interrupted (and Asio's resolver waits for it when cancelled
// or destroyed): it runs on a thread of its own, which is left behind when `until` passes
// first. None then; an empty list when the name has no address.
std::optional<std::vector<ResolvedAddress>> look_up_addresses(const std::string& host,
                                                              const std::string& port,
                                                              std::chrono::steady_clock::time_point until);

}  // namespace quillora
