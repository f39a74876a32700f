#pragma once
// A whole file's bytes, for tests that compare what was written or served with what they expect.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quillora::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace quillora::testing
