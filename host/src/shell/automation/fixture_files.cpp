/*
 * Writes to a ".tmp" sibling, then renames it over the target.
 */
#include "shell/automation/fixture_files.hpp"

#include <fstream>
#include <system_error>

namespace quillora::shell {

void write_fixture_file(const std::filesystem::path& path, const std::string& text) {
  const auto temporary = path.string() + ".tmp";
  {
    // Closed at the end of this block, so buffered text is flushed before the rename.
    std::ofstream out(temporary, std::ios::trunc);
    out << text;
    if (!out) return;
  }
  std::error_code ignored;
  std::filesystem::rename(temporary, path, ignored);
}

}  // namespace quillora::shell
