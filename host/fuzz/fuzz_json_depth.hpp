#pragma once
// How deep a parsed value nests, for targets that judge the reader's nesting limit.
#include <algorithm>
#include <cstddef>

#include "json/parse.hpp"

namespace quillora::fuzz {

// Containers on the deepest path: 0 for a scalar, 1 for [] or {}.
inline std::size_t depth_of(const json::json& value) {
  if (!value.is_structured()) return 0;
  std::size_t deepest = 0;
  for (const auto& item : value) deepest = std::max(deepest, depth_of(item));
  return deepest + 1;
}

}  // namespace quillora::fuzz
