#pragma once
// Lookup in the embedded asset set: an exact match on the key, then one Brotli decompression
// into a buffer of its own (no cache).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets/asset_source.hpp"
#include "shell/assets/asset_table.hpp"

namespace quillora::shell {

class AssetSet final : public AssetSource {
 public:
  explicit AssetSet(const AssetTable& table) : table_(table) {}

  // The entry whose key is exactly `key`.
  const AssetEntry* find(std::string_view key) const;
  // The file's bytes; nothing for a missing key or a stored entry that does not decompress
  // to its recorded size.
  std::optional<std::string> get(std::string_view key) const override;
  std::optional<std::string> decompress(const AssetEntry& entry) const;

  std::span<const AssetEntry> entries() const { return table_.entries; }
  // The page's own inline-script digests, then every script file's.
  std::vector<std::string_view> script_digests_for(std::string_view page_key) const override;

 private:
  const AssetTable& table_;
};

// The program's asset set (over app_asset_table()).
const AssetSet& app_assets();

}  // namespace quillora::shell
