/*
 * Converts UUIDs between text and sixteen bytes, draws random ones from the kernel and checks
 * their layout. Bytes stay in text order, so the same indexes serve every method: byte 6 opens the
 * third group with the version in its upper half, and byte 8 opens the fourth with the variant in
 * its top bits.
 */
#include "util/uuid.hpp"

#include "util/hex_digit.hpp"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace quillora {

std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.starts_with("urn:uuid:")) {
    // Only the hyphenated form may follow the prefix.
    text.remove_prefix(9);
    if (text.size() != 36) return std::nullopt;
  } else if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, 36);
  }
  const bool hyphenated = text.size() == 36;
  // From here the text has 32 digits, or 36 characters of which four must be hyphens, so the digit
  // index cannot pass 31.
  if (!hyphenated && text.size() != 32) return std::nullopt;
  Uuid id;
  std::size_t digit = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int v = hex_digit_value(text[i]);
    if (v < 0) return std::nullopt;
    // Even digits fill the upper half and odd ones the lower: "a7" gives 0xA0, then 0xA7. This
    // relies on the bytes starting at zero.
    id.bytes_[digit / 2] = static_cast<std::uint8_t>(id.bytes_[digit / 2] | (digit % 2 ? v : v << 4));
    ++digit;
  }
  return id;
}

Uuid Uuid::random_v4() {
  Uuid id;
  std::size_t filled = 0;
  while (filled < id.bytes_.size()) {
    // The call may return fewer bytes than asked, so the loop continues from what is filled.
    const ssize_t n = getrandom(id.bytes_.data() + filled, id.bytes_.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("getrandom failed");  // the kernel's entropy source is gone
    }
    filled += static_cast<std::size_t>(n);
  }
  // Keeps the random lower half and forces version 4: 0xB7 becomes 0x47. The next line does the
  // same for the variant, 0xFF becoming 0xBF.
  id.bytes_[6] = static_cast<std::uint8_t>((id.bytes_[6] & 0x0F) | 0x40);
  id.bytes_[8] = static_cast<std::uint8_t>((id.bytes_[8] & 0x3F) | 0x80);
  return id;
}

bool Uuid::has_standard_layout() const {
  const auto all = [this](std::uint8_t value) {
    for (auto b : bytes_)
      if (b != value) return false;
    return true;
  };
  // Nil and max carry versions 0 and 15, which the range test below would refuse.
  if (all(0x00) || all(0xFF)) return true;
  const int version = bytes_[6] >> 4;
  return version >= 1 && version <= 8 && (bytes_[8] & 0xC0) == 0x80;
}

std::string Uuid::to_string() const {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(digits[bytes_[i] >> 4]);
    out.push_back(digits[bytes_[i] & 0x0F]);
  }
  return out;
}

}  // namespace quillora
