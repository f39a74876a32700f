/*
 * Makes the bridge token and decides which requests become command calls. `admit` runs its checks
 * in order and the first failure ends it with nothing. The command name is decoded only after the
 * token has matched.
 */
#include "shell/bridge/ipc_gate.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

#include "util/percent_decoding.hpp"
#include "util/uuid.hpp"

namespace quillora::shell {

bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Collects the differences of all bytes instead of stopping at the first, so the time taken does
  // not show how much of a guess matched.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string new_bridge_token() {
  static constexpr char kDigits[] = "0123456789abcdef";
  unsigned char random[32];
  std::size_t filled = 0;
  while (filled < sizeof random) {
    // May give fewer bytes than asked or be interrupted by a signal, hence the loop.
    const ssize_t n = getrandom(random + filled, sizeof random - filled, 0);
    if (n > 0) {
      filled += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      // No getrandom: the UUID generator's source (122 random bits per UUID) fills the rest.
      const Uuid fallback = Uuid::random_v4();
      for (const auto byte : fallback.bytes()) {
        if (filled < sizeof random) random[filled++] = byte;
      }
    }
  }
  std::string token;
  // High half first: 0xa7 becomes "a7", so 32 bytes give 64 digits.
  for (const unsigned char byte : random) token += {kDigits[byte >> 4], kDigits[byte & 15]};
  return token;
}

std::optional<IpcCall> IpcGate::admit(const IpcRequestView& request) const {
  if (request.method != "POST" || !request.from_main_web_view) return std::nullopt;
  if (!request.origin ||
      std::find(page_origins_.begin(), page_origins_.end(), *request.origin) == page_origins_.end()) {
    return std::nullopt;
  }
  if (!request.token || !same_secret(*request.token, token_)) return std::nullopt;
  std::string_view path = request.path;
  if (path.empty() || path.front() != '/') return std::nullopt;
  path.remove_prefix(1);
  IpcCall call{percent_decode(path), std::string(*request.origin), true};
  if (call.command.empty()) return std::nullopt;
  const std::string_view type = request.content_type.value_or("");
  // Compares only the first 16 characters, so "application/json; charset=utf-8" counts as JSON; a
  // missing type means raw bytes.
  call.json_payload = type.substr(0, 16) == "application/json";
  return call;
}

}  // namespace quillora::shell
