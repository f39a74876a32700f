#pragma once
// What the page scheme serves: the program's embedded asset set, over which the test program
// may lay files of its own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::shell {

class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // The file's bytes under exactly `key` ("/index.html"), or nothing.
  virtual std::optional<std::string> get(std::string_view key) const = 0;
  // The page's own inline-script digests, then every script file's.
  virtual std::vector<std::string_view> script_digests_for(std::string_view page_key) const = 0;
};

}  // namespace quillora::shell
