/*
 * Tests for blank text by decoding UTF-8 one code point at a time and stopping at the first that
 * is not white space.
 */
#include "schema/blank.hpp"

#include <cstdint>

namespace quillora::schema {
namespace {

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The next code point of well-formed UTF-8; a broken sequence counts as a non-space character.
std::uint32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // The lead byte's high bits give the length: 0xE3 >> 4 is 0xE, so three bytes. A stray
  // continuation byte such as 0x80 matches no case and gets 0.
  std::size_t length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
  if (length == 0 || i + length > text.size()) {
    ++i;
    return 0xFFFD;
  }
  // The shifted mask drops the length bits. For E3 80 80 it keeps 0x3, and two rounds of six bits
  // make 0x3000, which is white space.
  std::uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (next & 0x3F);
  }
  i += length;
  return c;
}

}  // namespace

bool is_blank(std::string_view text) {
  // Empty text skips the loop and is blank. Each call moves i forward by at least one byte, so the
  // loop ends.
  for (std::size_t i = 0; i < text.size();) {
    if (!is_white_space(next_code_point(text, i))) return false;
  }
  return true;
}

}  // namespace quillora::schema
