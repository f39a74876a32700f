/*
 * Answers the web view's requests for stored report PDFs. The handler filters by web view, method
 * and origin before it parses a handle from the URI path and looks it up. The body shares the
 * store's bytes instead of copying them, so a PDF evicted meanwhile stays readable until the
 * response is gone.
 */
#include "pdf/pdf_scheme.hpp"

#include <algorithm>
#include <optional>

#include "util/percent_decoding.hpp"

namespace quillora {
namespace {

// Folds only A to Z, whatever the locale. The size check must come first, or std::equal could read
// past the end of b.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The first match wins and later duplicates are ignored. The view points into `headers` and must
// not outlive it.
std::optional<std::string_view> first_header(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return std::string_view(value);
  }
  return std::nullopt;
}

bool origin_allowed(std::string_view origin) {
  if (origin.empty()) return false;
  for (const char c : origin) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 32 || byte > 126)) return false;
  }
  return std::find(kAllowedPdfOrigins.begin(), kAllowedPdfOrigins.end(), origin) != kAllowedPdfOrigins.end();
}

// The path of "scheme://authority/path?query#fragment".
std::string_view uri_path(std::string_view uri) {
  const auto scheme_end = uri.find("://");
  std::string_view rest = scheme_end == std::string_view::npos ? uri : uri.substr(scheme_end + 3);
  if (scheme_end != std::string_view::npos) {
    const auto slash = rest.find_first_of("/?#");
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  return rest.substr(0, rest.find_first_of("?#"));
}

std::optional<Uuid> handle_of(std::string_view uri) {
  // WebKit percent-encodes what a URL path may not hold as it is, the braces of "{handle}"
  // among them.
  const std::string decoded = percent_decode(uri_path(uri));
  // A view into `decoded`, which must stay alive until the parse. Trimming comes after decoding,
  // so an escaped slash at either end goes too.
  std::string_view path = decoded;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return Uuid::parse(path);
}

}  // namespace

PdfSchemeResponse pdf_text_response(std::uint16_t status, std::string_view text) {
  return {status,
          {{"Content-Type", "text/plain"}, {"Cache-Control", "no-store"}},
          std::make_shared<const std::string>(text)};
}

PdfSchemeResponse pdf_scheme_handler(const PdfSchemeContext& context, const PdfSchemeRequest& request) {
  if (context.web_view_label != "main" || request.method != "GET") {
    return pdf_text_response(403, "forbidden");
  }
  const auto origin = first_header(request.headers, "Origin");
  // A request without the header goes on; one whose Origin is present but empty or unlisted is
  // refused.
  if (origin && !origin_allowed(*origin)) return pdf_text_response(403, "forbidden");

  const auto handle = handle_of(request.uri);
  if (!handle) return pdf_text_response(404, "not found");
  auto bytes = context.store.get(*handle);
  // An unusable store gives the same 404 as an unknown handle.
  if (!bytes) return pdf_text_response(404, "not found");

  // Braced initialisers run left to right, so the length is read before `bytes` is moved into the
  // body.
  PdfSchemeResponse response{200,
                             {{"Content-Type", "application/pdf"},
                              {"Cache-Control", "no-store"},
                              {"X-Content-Type-Options", "nosniff"},
                              // The page sees the length only when it is sent explicitly.
                              {"Content-Length", std::to_string((*bytes)->size())}},
                             std::move(bytes).value()};
  // Echoes the one origin that passed the check, not a wildcard.
  if (origin) response.headers.emplace_back("Access-Control-Allow-Origin", std::string(*origin));
  return response;
}

}  // namespace quillora
