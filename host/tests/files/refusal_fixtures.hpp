#pragma once
// Files made by outside tools for the refusal tests (refusals/make_fixtures.sh).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace quillora::testing {

inline std::string refusal_fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(QUILLORA_REFUSAL_FIXTURES_DIR) / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (bytes.str().empty()) ADD_FAILURE() << "missing " << name;
  return bytes.str();
}

}  // namespace quillora::testing
