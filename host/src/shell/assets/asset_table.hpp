#pragma once
// The front end's files as the build embeds them: Brotli-compressed bytes in one blob, an
// entry per file in index order, the index's displacement pairs and the scripts' digests.
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/assets/perfect_hash.hpp"

namespace quillora::shell {

struct AssetEntry {
  std::string_view key;  // "/index.html", "/assets/index-XXXXXXXX.js"
  std::uint32_t offset;  // of the stored bytes in the blob
  std::uint32_t stored_size;
  std::uint32_t size;  // after decompression
};

// A page's inline-script digests ('sha256-…'), keyed by the page's key.
struct PageDigests {
  std::string_view key;
  std::span<const std::string_view> digests;
};

struct AssetTable {
  std::uint64_t hash_key;
  std::span<const Displacement> displacements;
  std::span<const AssetEntry> entries;
  std::span<const std::string_view> script_digests;  // one per script file, in key order
  std::span<const Displacement> page_displacements;
  std::span<const PageDigests> pages;
  const unsigned char* blob;
  std::string_view blob_digest;  // SHA-256 of the blob, in hex: recompiles the table with it
};

// Generated at build time from ui/dist.
const AssetTable& app_asset_table();

}  // namespace quillora::shell
