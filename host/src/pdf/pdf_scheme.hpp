#pragma once
// The private scheme "quillora-pdf" through which the web view reads the report PDFs kept in
// PdfStore. Pure: the shell turns its requests into PdfSchemeRequest and sends the response.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/pdf_store.hpp"

namespace quillora {

inline constexpr std::string_view kPdfScheme = "quillora-pdf";

// The Origin values a request may carry, compared byte for byte: opaque origins, the pages
// of the application in the shell's scheme form and in its http form, and the development
// server.
inline constexpr std::array<std::string_view, 4> kAllowedPdfOrigins = {
    "null", "quillora://localhost", "http://quillora.localhost", "http://127.0.0.1:1420"};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct PdfSchemeRequest {
  std::string method;
  std::string uri;
  HeaderList headers;  // as received; names compared without regard to case
};

struct PdfSchemeContext {
  std::string_view web_view_label;
  const PdfStore& store;
};

struct PdfSchemeResponse {
  std::uint16_t status = 200;
  HeaderList headers;
  // The PDF's shared bytes (immutable), or the text of a refusal.
  PdfBytes body;
};

// Checks, in order: web view "main" and GET (else 403), Origin (else 403), the handle in the
// path (else 404), the store (else 404); then the whole PDF.
PdfSchemeResponse pdf_scheme_handler(const PdfSchemeContext& context, const PdfSchemeRequest& request);

PdfSchemeResponse pdf_text_response(std::uint16_t status, std::string_view text);

}  // namespace quillora
