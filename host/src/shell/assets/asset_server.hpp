#pragma once
// What the application scheme answers for a requested path: the file found after the
// fallbacks, its content type, and the policy on HTML pages.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/assets/asset_set.hpp"

namespace quillora::shell {

struct AssetResponse {
  std::uint16_t status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Type included
  std::string body;
};

// The content type for a key, by its extension.
std::string_view content_type_for(std::string_view key);

std::string percent_decode(std::string_view text);

// `path` as the request carries it (percent-encoded, with its leading "/"). Tries the path,
// path + ".html", path + "/index.html", then "index.html"; 404 when all are missing.
AssetResponse serve_app_path(const AssetSet& assets, std::string_view path);

}  // namespace quillora::shell
