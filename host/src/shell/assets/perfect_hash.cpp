/*
 * Hashes a key with SipHash and cuts the result into the three numbers from which a slot is
 * computed. The builder and the lookup share this code, so a change to the rounds, constants or
 * cut sends keys to other slots and needs every table built again.
 */
#include "shell/assets/perfect_hash.hpp"

#include <cstring>

namespace quillora::shell {
namespace {

// b must lie between 1 and 63, since a shift by 64 is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
};

// Assembled byte by byte, so the result depends on neither the machine's byte order nor alignment.
std::uint64_t load_le64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

void siphash13_128(std::string_view data, std::uint64_t k0, std::uint64_t k1, std::uint64_t out[2]) {
  SipState s{0x736f6d6570736575ULL ^ k0, 0x646f72616e646f6dULL ^ k1, 0x6c7967656e657261ULL ^ k0,
             0x7465646279746573ULL ^ k1};
  s.v1 ^= 0xee;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t whole = data.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    const std::uint64_t m = load_le64(bytes + i);
    s.v3 ^= m;
    s.round();
    s.v0 ^= m;
  }
  // The last block holds the low byte of the length on top and the 0 to 7 leftover bytes below. An
  // 11-byte key puts 11 in the top byte and its last three bytes in the lowest three.
  std::uint64_t last = static_cast<std::uint64_t>(data.size()) << 56;
  for (std::size_t i = whole; i < data.size(); ++i) last |= std::uint64_t(bytes[i]) << (8 * (i - whole));
  s.v3 ^= last;
  s.round();
  s.v0 ^= last;
  s.v2 ^= 0xee;
  s.round(), s.round(), s.round();
  out[0] = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  s.v1 ^= 0xdd;
  s.round(), s.round(), s.round();
  out[1] = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

KeyHashes key_hashes(std::string_view key, std::uint64_t hash_key) {
  std::uint64_t h[2];
  siphash13_128(key, 0, hash_key, h);
  return {static_cast<std::uint32_t>(h[0] >> 32), static_cast<std::uint32_t>(h[0]),
          static_cast<std::uint32_t>(h[1])};
}

}  // namespace quillora::shell
