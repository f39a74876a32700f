/*
 * Reads a UUID from a JSON string and, when parsing refuses it, works out a readable reason. The
 * explanation walks the text again with its own copy of the rules in Uuid::parse, so a change to
 * the accepted forms has to be made in both places.
 */
#include "workflow/record_uuid.hpp"

namespace quillora {
namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool is_hyphen_slot(std::size_t index) { return index == 8 || index == 13 || index == 18 || index == 23; }

// Characters, not bytes: a multi-byte letter counts once.
std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) {
    // Skips UTF-8 continuation bytes, whose top bits are 10: "é" takes two bytes and counts once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// The reason is quoted back inside a JSON text, so only plain ASCII is echoed.
std::string show(char c) {
  const auto u = static_cast<unsigned char>(c);
  // The backtick is left out because it is the quoting mark itself.
  if (u >= 0x21 && u <= 0x7E && c != '`') return std::string("`") + c + "`";
  return u >= 0x80 ? "a non-ASCII character" : "a blank or control character";
}

}  // namespace

std::string uuid_failure_reason(std::string_view text) {
  std::string_view digits = text;
  std::size_t offset = 0;
  bool wrapped = false;
  if (text.starts_with("urn:uuid:")) {
    digits.remove_prefix(9);
    // Positions are reported within the whole text, counted from 1: the first digit after this
    // prefix is at 10, and after an opening brace at 2.
    offset = 9;
    wrapped = true;
  } else if (text.starts_with("{")) {
    if (!text.ends_with("}") || text.size() < 2) return "a UUID that opens with `{` must close with `}`";
    digits = text.substr(1, text.size() - 2);
    offset = 1;
    wrapped = true;
  }
  if (digits.size() != 32 && digits.size() != 36) {
    return "invalid length: expected 32 hexadecimal digits, or 36 characters in the 8-4-4-4-12 "
           "grouping, found " +
           std::to_string(character_count(digits));
  }
  // Bare 32-digit text is accepted only without a wrapper, as in Uuid::parse.
  if (wrapped && digits.size() == 32) return "braces and `urn:uuid:` need the 8-4-4-4-12 grouping";
  const bool grouped = digits.size() == 36;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const char c = digits[i];
    const std::string position = std::to_string(offset + i + 1);
    if (grouped && is_hyphen_slot(i)) {
      if (c != '-') return "invalid group: expected `-` at position " + position + ", found " + show(c);
    } else if (!is_hex(c)) {
      return "invalid character: expected a hexadecimal digit at position " + position + ", found " + show(c);
    }
  }
  // A fallback for text whose shape and characters pass every check above.
  return "not a UUID";
}

}  // namespace quillora

namespace quillora::json {

ReadError Reader<RecordUuid>::read(const json& v, RecordUuid& out, const ReadContext&) {
  if (!v.is_string()) return invalid_type(v, "a formatted UUID string");
  // get_ref throws on another type, so the string check has to come first.
  const auto& text = v.get_ref<const std::string&>();
  const auto parsed = Uuid::parse(text);
  if (!parsed) return "UUID parsing failed: " + uuid_failure_reason(text);
  // Written only after a successful parse, so a failed read leaves the caller's value as it was.
  out.value = *parsed;
  return std::nullopt;
}

}  // namespace quillora::json
