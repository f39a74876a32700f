/*
 * Searches for displacement pairs that send n keys to n slots without a collision. Each attempt
 * number is mixed into a hash key, keys are grouped by their g, and the groups claim slots from
 * one shared map. A group that cannot be placed ends the attempt, and the next starts from
 * nothing. Equal keys share every slot, so a list with duplicates fails all attempts.
 */
#include "shell/assets/perfect_hash_builder.hpp"

#include <algorithm>
#include <cstdint>

namespace quillora::shell {
namespace {

std::uint64_t splitmix64(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

std::optional<PerfectHash> try_build(const std::vector<std::string>& keys, std::uint64_t hash_key) {
  const auto n = static_cast<std::uint32_t>(keys.size());
  // Rounded up: 11 keys make 3 buckets. No keys make none, and the empty result is one that
  // lookup_slot answers with -1.
  const std::size_t bucket_count = (keys.size() + 4) / 5;
  std::vector<KeyHashes> hashes;
  for (const auto& key : keys) hashes.push_back(key_hashes(key, hash_key));
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < keys.size(); ++i) buckets[hashes[i].g % bucket_count].push_back(i);
  std::vector<std::size_t> order(bucket_count);
  for (std::size_t i = 0; i < bucket_count; ++i) order[i] = i;
  // Large buckets are hardest to fit, so they go while most slots are free. The stable sort keeps
  // ties in index order, which makes the result repeatable.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  PerfectHash result{hash_key, std::vector<Displacement>(bucket_count, {0, 0}),
                     std::vector<std::size_t>(n, SIZE_MAX)};
  // Marks the slots used by the pair under trial. A new generation number makes old marks void
  // without clearing the vector.
  std::vector<std::uint64_t> tried(n, 0);
  std::uint64_t generation = 0;
  for (const std::size_t b : order) {
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        ++generation;
        bool fits = true;
        for (const std::size_t k : buckets[b]) {
          const auto slot = slot_of(hashes[k], {d1, d2}, n);
          // The slot belongs to an earlier bucket, or another key of this bucket has just taken
          // it.
          if (result.slot_to_key[slot] != SIZE_MAX || tried[slot] == generation) {
            fits = false;
            break;
          }
          tried[slot] = generation;
        }
        if (!fits) continue;
        // Slots are claimed only once the whole bucket fits, so a rejected pair leaves nothing to
        // undo.
        for (const std::size_t k : buckets[b]) result.slot_to_key[slot_of(hashes[k], {d1, d2}, n)] = k;
        result.displacements[b] = {d1, d2};
        placed = true;
      }
    }
    if (!placed) return std::nullopt;
  }
  return result;
}

}  // namespace

std::optional<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys) {
  for (std::uint64_t attempt = 0; attempt < 10'000; ++attempt) {
    if (auto built = try_build(keys, splitmix64(attempt))) return built;
  }
  return std::nullopt;
}

}  // namespace quillora::shell
