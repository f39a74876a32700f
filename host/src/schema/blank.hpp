#pragma once
// Blank text: empty once Unicode white space is trimmed from both ends. Only this test trims;
// every other comparison of schema texts is byte for byte.
#include <string_view>

namespace quillora::schema {

bool is_blank(std::string_view text);

}  // namespace quillora::schema
