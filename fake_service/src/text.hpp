// Small ASCII helpers shared by the HTTP pieces of the double.
#pragma once

#include <string>
#include <string_view>

namespace quillora::fake::text {

std::string lower(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
std::string_view trim(std::string_view s);  // spaces and tabs

}  // namespace quillora::fake::text
