#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// A UUID as the host reads and writes it. Accepted text forms: 32 hex digits, the hyphenated
// 8-4-4-4-12 form, that form in braces, or behind a lower-case "urn:uuid:"; hex in either case.
// Written in the lower-case hyphenated form.
class Uuid {
 public:
  static std::optional<Uuid> parse(std::string_view text);
  static Uuid random_v4();

  std::string to_string() const;
  // The layout the page requires of every id it is handed: version 1 to 8 with the RFC 4122
  // variant, or the nil or the max UUID. Ids the host makes itself are version 4.
  bool has_standard_layout() const;
  bool operator==(const Uuid&) const = default;
  auto operator<=>(const Uuid&) const = default;
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace quillora

template <>
struct std::hash<quillora::Uuid> {
  std::size_t operator()(const quillora::Uuid& id) const noexcept {
    std::size_t h = 0;
    for (auto b : id.bytes()) h = h * 131 + b;
    return h;
  }
};
