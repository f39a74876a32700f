/*
 * Builds the stored name of a picture by cutting the extension, trimming both ends and adding the
 * new one. Trimming decodes one UTF-8 sequence at a time from either end, so that multi-byte
 * spaces are removed whole. Malformed bytes decode as U+FFFD, which is not a space, so they stop
 * the trimming and stay in the name.
 */
#include "files/staged_file_name.hpp"

#include <cstdint>

namespace quillora {
namespace {

bool is_unicode_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

// Length of the UTF-8 sequence at the front (1 for anything malformed).
std::size_t decode_front(std::string_view s, char32_t& out) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (n == 0 || n > s.size()) {
    out = 0xFFFD;
    return 1;
  }
  char32_t c = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b >> 6) != 2) {
      out = 0xFFFD;
      return 1;
    }
    c = (c << 6) | (b & 0x3F);
  }
  out = c;
  return n;
}

// Length of the UTF-8 sequence that ends the text.
std::size_t decode_back(std::string_view s, char32_t& out) {
  std::size_t start = s.size() - 1;
  while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) >> 6) == 2) --start;
  const std::size_t n = decode_front(s.substr(start), out);
  // The sequence found must end exactly at the end of the text. In "A" followed by a stray 0x80
  // the walk back reaches "A", whose length 1 leaves a byte over, so the last byte counts as
  // malformed.
  if (start + n != s.size()) {
    out = 0xFFFD;
    return 1;
  }
  return n;
}

std::string_view trim_spaces(std::string_view s) {
  char32_t c;
  while (!s.empty()) {
    const std::size_t n = decode_front(s, c);
    if (!is_unicode_space(c)) break;
    s.remove_prefix(n);
  }
  while (!s.empty()) {
    const std::size_t n = decode_back(s, c);
    if (!is_unicode_space(c)) break;
    s.remove_suffix(n);
  }
  return s;
}

}  // namespace

std::string staged_file_name(std::string_view picked_name) {
  std::string_view stem = picked_name;
  // Only the last dot cuts: "laudo.v2.png" becomes "laudo.v2.jpg", while ".png" leaves an empty
  // stem and ends as "exame.jpg".
  if (const auto dot = stem.rfind('.'); dot != std::string_view::npos) stem = stem.substr(0, dot);
  stem = trim_spaces(stem);
  while (!stem.empty() && stem.front() == '.') stem.remove_prefix(1);
  while (!stem.empty() && stem.back() == '.') stem.remove_suffix(1);
  std::string name(stem.empty() ? std::string_view("exame") : stem);
  name += ".jpg";
  return name;
}

}  // namespace quillora
