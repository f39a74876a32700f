#pragma once
// Writing a file the physician chose so that it is either the whole new copy or what it was.
#include <string>
#include <string_view>

namespace quillora {

// Creates the file or replaces it: the bytes go to a new file beside it, are flushed to the
// disk and only then renamed over the chosen name, so a full disk, a folder that refuses
// writing or a crash leaves an older copy whole and never a torn one under that name. On any
// failure the file beside it is removed again. A file replaced keeps its permission bits.
bool write_whole_file(const std::string& path, std::string_view bytes);

}  // namespace quillora
