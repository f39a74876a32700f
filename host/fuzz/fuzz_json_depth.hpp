#pragma once
// How deep JSON nests, for targets that judge the reader's nesting limit. The limit is the
// text's: a value that a repeated key discards still counts, so a parsed value can be
// shallower than its text.
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "json/parse.hpp"

namespace quillora::fuzz {

// Containers on the deepest path: 0 for a scalar, 1 for [] or {}.
inline std::size_t depth_of(const json::json& value) {
  if (!value.is_structured()) return 0;
  std::size_t deepest = 0;
  for (const auto& item : value) deepest = std::max(deepest, depth_of(item));
  return deepest + 1;
}

// The same count over the text of a JSON value known to be well formed.
inline std::size_t text_depth_of(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace quillora::fuzz
