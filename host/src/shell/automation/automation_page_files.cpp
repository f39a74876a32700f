/*
 * Answers page-file lookups from the fixture folder first and from the embedded files otherwise,
 * while script digests come from the embedded set alone.
 */
#include "shell/automation/automation_page_files.hpp"

#include <fstream>
#include <sstream>

#include "shell/assets/asset_set.hpp"

namespace quillora::shell {

std::optional<std::string> FixturePageFiles::get(std::string_view key) const {
  // Dropping the root keeps `folder_ / relative` from discarding `folder_`. "/a/../../x"
  // normalises to "../x", whose leading ".." sends it to the embedded files.
  const std::filesystem::path relative = std::filesystem::path(key).relative_path().lexically_normal();
  const bool inside = !relative.empty() && *relative.begin() != "..";
  std::error_code ignored;
  if (inside && std::filesystem::is_regular_file(folder_ / relative, ignored)) {
    std::ifstream in(folder_ / relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  return app_assets().get(key);
}

std::vector<std::string_view> FixturePageFiles::script_digests_for(std::string_view page_key) const {
  return app_assets().script_digests_for(page_key);
}

}  // namespace quillora::shell
