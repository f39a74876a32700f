#pragma once
// How the test program writes into its fixture folder: whole files or none, since a test may
// read one at any moment. A fixture folder that has gone is no failure of the program.
#include <filesystem>
#include <string>

namespace quillora::shell {

void write_fixture_file(const std::filesystem::path& path, const std::string& text);

}  // namespace quillora::shell
