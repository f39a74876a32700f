#include "util/unicode_text.hpp"

#include <unicode/ucasemap.h>

#include <cstdint>
#include <memory>

namespace quillora {
namespace {

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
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
  // The root locale (""), never the process's: a Turkish desktop must not turn "i" into "İ".
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), &ucasemap_close);
  if (U_FAILURE(status)) return std::string(text);
  // Full mappings may grow the text (one "ß" becomes "SS"); a first pass measures it.
  std::string out(text.size() + 8, '\0');
  const auto length = static_cast<int32_t>(text.size());
  int32_t needed = ucasemap_utf8ToUpper(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                                        length, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.assign(static_cast<std::size_t>(needed), '\0');
    needed = ucasemap_utf8ToUpper(map.get(), out.data(), needed, text.data(), length, &status);
  }
  if (U_FAILURE(status)) return std::string(text);
  out.resize(static_cast<std::size_t>(needed));
  return out;
}

}  // namespace quillora
