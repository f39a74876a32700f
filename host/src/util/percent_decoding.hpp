#pragma once
#include <string>
#include <string_view>

namespace quillora {

// "%" and two hex digits (either case) become that byte; anything else, a "%" without two hex
// digits after it included, stays as it is. "+" is not a space here: these are URL paths.
std::string percent_decode(std::string_view text);

}  // namespace quillora
