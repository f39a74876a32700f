/*
 * Answers one request by turning its path into a key, trying that key and its fallbacks in the
 * asset source, and wrapping the result in a full response. The key that matched, not the path
 * asked for, decides the content type and the page digests in the policy. A miss takes the same
 * way out, so a 404 carries the same three headers. Nothing is kept between calls.
 */
#include "shell/assets/asset_server.hpp"

#include <array>
#include <optional>

#include "shell/assets/content_security_policy.hpp"
#include "util/percent_decoding.hpp"

namespace quillora::shell {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

struct Found {
  std::string key;
  std::string bytes;
};

// Expects a path without its leading slash. "settings" is tried as "/settings", "/settings.html"
// and "/settings/index.html" before the start page. The key goes back with the bytes because the
// caller must know which candidate won.
std::optional<Found> find_with_fallbacks(const AssetSource& assets, const std::string& path) {
  const std::array<std::string, 4> candidates = {"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                                 "/index.html"};
  for (const auto& key : candidates) {
    if (auto bytes = assets.get(key)) return Found{key, std::move(*bytes)};
  }
  return std::nullopt;
}

}  // namespace

std::string_view content_type_for(std::string_view key) {
  struct Kind {
    std::string_view extension, type;
  };
  // The leading dot keeps ".js" from matching "/data.json". The comparison is case-sensitive, so
  // "/LOGO.PNG" falls through to the generic type.
  static constexpr std::array<Kind, 13> kKinds = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".wasm", "application/wasm"},
      {".map", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  for (const auto& kind : kKinds) {
    if (ends_with(key, kind.extension)) return kind.type;
  }
  return "application/octet-stream";
}

AssetResponse serve_app_path(const AssetSource& assets, std::string_view path) {
  // One trailing slash goes before decoding: "/docs/" becomes "docs", and "/" becomes empty and
  // then "index.html".
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
  if (decoded.empty()) decoded = "index.html";

  auto found = find_with_fallbacks(assets, decoded);
  AssetResponse response;
  // Stays empty on a miss, so the policy then gets the digests the source gives for an empty key.
  std::string key;
  if (found) {
    key = std::move(found->key);
    response.content_type = std::string(content_type_for(key));
    response.body = std::move(found->bytes);
  } else {
    response.status = 404;
    response.content_type = "text/plain; charset=utf-8";
    response.body = "not found";
  }
  // WebKit ignores the response's content type for scripts under nosniff unless the header
  // itself is present.
  response.headers = {
      {"Content-Type", response.content_type},
      {"X-Content-Type-Options", "nosniff"},
      {"Content-Security-Policy", policy_with_script_digests(assets.script_digests_for(key))}};
  return response;
}

}  // namespace quillora::shell
