#include "util/unicode_text.hpp"

#include <glib.h>

#include <cstdint>

namespace quillora {
namespace {

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// The code point starting at `i` and its length; invalid bytes count as one non-space unit.
std::uint32_t decode_at(std::string_view text, std::size_t i, std::size_t& length) {
  const auto b = static_cast<unsigned char>(text[i]);
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > text.size()) {
    length = 1;
    return 0xFFFD;
  }
  std::uint32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
  for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  length = n;
  return c;
}

}  // namespace

std::string_view trim_unicode(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t n = 0;
    if (!is_white_space(decode_at(text, start, n))) break;
    start += n;
  }
  std::size_t end = start;
  std::size_t last_kept = start;
  while (end < text.size()) {
    std::size_t n = 0;
    const bool space = is_white_space(decode_at(text, end, n));
    end += n;
    if (!space) last_kept = end;
  }
  return text.substr(start, last_kept - start);
}

std::string to_upper_unicode(std::string_view text) {
  gchar* upper = g_utf8_strup(text.data(), static_cast<gssize>(text.size()));
  std::string out(upper ? upper : "");
  g_free(upper);
  return out;
}

}  // namespace quillora
