#pragma once
#include <string>
#include <string_view>

namespace quillora {

// The ".jpg" name of a re-encoded picture: the picked name without its last extension,
// trimmed of white space and then of dots at both ends; "exame" when nothing is left.
std::string staged_file_name(std::string_view picked_name);

}  // namespace quillora
