#pragma once
#include <string>
#include <string_view>

namespace quillora {

// Removes characters with the Unicode White_Space property at both ends (U+00A0, U+3000 and
// the other separators included; U+200B is not white space).
std::string_view trim_unicode(std::string_view text);

// Upper case by the Unicode rules, full mappings included ("ß" becomes "SS"), the same in
// every locale.
std::string to_upper_unicode(std::string_view text);

}  // namespace quillora
