/*
 * Builds the search path by encoding the trimmed query byte by byte, so that an "&" or "#" typed
 * by the physician stays inside the value of "q".
 */
#include "account/patient_search.hpp"

#include "util/unicode_text.hpp"

namespace quillora::account {
namespace {

bool kept_as_is(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

}  // namespace

std::string form_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (kept_as_is(c)) {
      out.push_back(ch);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      // High four bits first, then the low four: "é" is the bytes C3 A9 and becomes "%C3%A9".
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string patient_search_path(std::string_view query) {
  return "me/patients?q=" + form_encode(trim_unicode(query));
}

}  // namespace quillora::account
