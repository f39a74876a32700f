#include "shell/assets/asset_server.hpp"

#include <array>
#include <optional>

#include "shell/assets/content_security_policy.hpp"

namespace quillora::shell {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Found {
  std::string key;
  std::string bytes;
};

std::optional<Found> find_with_fallbacks(const AssetSet& assets, const std::string& path) {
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

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

AssetResponse serve_app_path(const AssetSet& assets, std::string_view path) {
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
  if (decoded.empty()) decoded = "index.html";

  auto found = find_with_fallbacks(assets, decoded);
  AssetResponse response;
  if (!found) {
    response.status = 404;
    response.content_type = "text/plain; charset=utf-8";
    response.headers = {{"Content-Type", response.content_type}, {"X-Content-Type-Options", "nosniff"}};
    response.body = "not found";
    return response;
  }
  response.content_type = std::string(content_type_for(found->key));
  // WebKit ignores the response's content type for scripts under nosniff unless the header
  // itself is present.
  response.headers = {{"Content-Type", response.content_type}, {"X-Content-Type-Options", "nosniff"}};
  if (ends_with(found->key, ".html")) {
    const auto digests = assets.script_digests_for(found->key);
    response.headers.emplace_back("Content-Security-Policy", policy_with_script_digests(digests));
  }
  response.body = std::move(found->bytes);
  return response;
}

}  // namespace quillora::shell
