// multipart/form-data bodies (RFC 7578), parsed into the parts the server records.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake_service/server.hpp"

namespace quillora::fake {

// The boundary parameter of a multipart/form-data Content-Type, unquoted; nullopt for any other type.
std::optional<std::string> multipart_boundary(std::string_view content_type);

// The parts of a body, content bytes kept verbatim; nullopt when the body is not well formed
// (no opening delimiter, a part without a header block, or no closing delimiter).
std::optional<std::vector<Part>> parse_multipart(std::string_view body, std::string_view boundary);

}  // namespace quillora::fake
