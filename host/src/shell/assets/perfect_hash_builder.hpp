#pragma once
// Choosing the perfect hash for a set of keys (at build time, and in tests).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/assets/perfect_hash.hpp"

namespace quillora::shell {

struct PerfectHash {
  std::uint64_t hash_key = 0;
  std::vector<Displacement> displacements;
  std::vector<std::size_t> slot_to_key;  // which key sits in each slot
};

// Hash and displace: buckets of about five keys, the largest placed first, each with the
// first displacement pair that puts all its keys on free slots; another hash key when a
// bucket finds none. Deterministic, so builds are reproducible.
std::optional<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys);

}  // namespace quillora::shell
