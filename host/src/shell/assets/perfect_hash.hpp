#pragma once
// The exact-match index of the embedded assets: a hash-and-displace perfect hash whose
// displacements are chosen when the program is built (tools/asset_pack.cpp), so that a lookup
// is one hash, one table access and one key comparison.
#include <cstdint>
#include <span>
#include <string_view>

namespace quillora::shell {

struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

struct KeyHashes {
  std::uint32_t g;  // picks the displacement pair
  std::uint32_t f1;
  std::uint32_t f2;
};

// SipHash-1-3 with 128-bit output, keys (0, hash_key).
void siphash13_128(std::string_view data, std::uint64_t k0, std::uint64_t k1, std::uint64_t out[2]);

KeyHashes key_hashes(std::string_view key, std::uint64_t hash_key);

// 32-bit arithmetic that wraps, as the table was built.
inline std::uint32_t slot_of(const KeyHashes& h, const Displacement& d, std::uint32_t slots) {
  return (d.d2 + h.f1 * d.d1 + h.f2) % slots;
}

// The slot of `key`, or -1 when the index is empty. The caller compares the key stored there.
inline std::int64_t lookup_slot(std::string_view key, std::uint64_t hash_key,
                                std::span<const Displacement> displacements, std::uint32_t slots) {
  if (displacements.empty() || slots == 0) return -1;
  const KeyHashes h = key_hashes(key, hash_key);
  return slot_of(h, displacements[h.g % displacements.size()], slots);
}

}  // namespace quillora::shell
