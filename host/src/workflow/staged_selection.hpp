#pragma once
// Checks of the identifiers that an upload names, before the staged files are copied.
#include <vector>

#include "util/uuid.hpp"

namespace quillora {

// Two texts of one UUID are one identifier: the ids are compared as parsed values.
inline bool all_distinct(const std::vector<Uuid>& ids) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    for (std::size_t j = i + 1; j < ids.size(); ++j) {
      if (ids[i] == ids[j]) return false;
    }
  }
  return true;
}

}  // namespace quillora
