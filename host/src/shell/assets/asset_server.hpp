#pragma once
// What the application scheme answers for a requested path: the file found after the
// fallbacks, its content type, and the policy on every response.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/assets/asset_source.hpp"

namespace quillora::shell {

struct AssetResponse {
  std::uint16_t status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Type included
  std::string body;
};

// The content type for a key, by its extension.
std::string_view content_type_for(std::string_view key);

// `path` as the request carries it (percent-encoded, with its leading "/"). Tries the path,
// path + ".html", path + "/index.html", then "index.html"; 404 when all are missing. Every
// answer carries the policy: a worker takes its policy only from its own script's response, so
// scripts need it as much as pages do.
AssetResponse serve_app_path(const AssetSource& assets, std::string_view path);

}  // namespace quillora::shell
