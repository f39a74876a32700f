#pragma once
// The test program's page files: what <fixture>/page-files holds is served by the page scheme
// under its own path ("/probe-worker.js"), through the same serving as the embedded files,
// which answer every other path. The window tests' probes (a worker, say) come this way.
#include <filesystem>

#include "shell/assets/asset_source.hpp"

namespace quillora::shell {

class FixturePageFiles final : public AssetSource {
 public:
  explicit FixturePageFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::optional<std::string> get(std::string_view key) const override;
  std::vector<std::string_view> script_digests_for(std::string_view page_key) const override;

 private:
  std::filesystem::path folder_;
};

}  // namespace quillora::shell
