/*
 * Reads files out of the embedded table: a key is hashed to one slot, and the entry found there is
 * decompressed anew on each call. Pages have a second index with the same hash key but
 * displacements of their own. The set refers to its table without copying it, so the table must
 * outlive the set.
 */
#include "shell/assets/asset_set.hpp"

#include <brotli/decode.h>

namespace quillora::shell {

const AssetEntry* AssetSet::find(std::string_view key) const {
  const auto slot = lookup_slot(key, table_.hash_key, table_.displacements,
                                static_cast<std::uint32_t>(table_.entries.size()));
  if (slot < 0) return nullptr;
  const AssetEntry& entry = table_.entries[static_cast<std::size_t>(slot)];
  // The hash gives a slot to unknown keys too, so only this comparison tells a missing file from a
  // stored one.
  return entry.key == key ? &entry : nullptr;
}

std::optional<std::string> AssetSet::decompress(const AssetEntry& entry) const {
  // One byte of room more than recorded, so that a stream that is too long fails too.
  std::string out(std::size_t(entry.size) + 1, '\0');
  std::size_t written = out.size();
  const auto result = BrotliDecoderDecompress(entry.stored_size, table_.blob + entry.offset, &written,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  // For a recorded size of 10 the buffer holds 11 bytes: a stream of 11 decodes but fails the size
  // check, and a longer one runs out of room.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || written != entry.size) return std::nullopt;
  out.resize(written);
  return out;
}

std::optional<std::string> AssetSet::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (!entry) return std::nullopt;
  return decompress(*entry);
}

std::vector<std::string_view> AssetSet::script_digests_for(std::string_view page_key) const {
  std::vector<std::string_view> digests;
  const auto slot = lookup_slot(page_key, table_.hash_key, table_.page_displacements,
                                static_cast<std::uint32_t>(table_.pages.size()));
  if (slot >= 0 && table_.pages[static_cast<std::size_t>(slot)].key == page_key) {
    const auto& own = table_.pages[static_cast<std::size_t>(slot)].digests;
    digests.assign(own.begin(), own.end());
  }
  // Added even when the key is no page.
  digests.insert(digests.end(), table_.script_digests.begin(), table_.script_digests.end());
  return digests;
}

const AssetSet& app_assets() {
  static const AssetSet set(app_asset_table());
  return set;
}

}  // namespace quillora::shell
