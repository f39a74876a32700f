#pragma once
// The service's base address: checked once at start-up, then the root every path resolves under.
#include <string>
#include <string_view>

#include "error/command_error.hpp"

namespace quillora {

// HTTPS, or plain HTTP to localhost, 127.0.0.1 or [::1]; without query or fragment; path
// ending in "/" so relative paths land below it.
CmdResult<std::string> normalize_base_url(std::string_view text);

// Leading "/" dropped, then resolved as a relative reference (a query stays part of it).
CmdResult<std::string> resolve_endpoint(const std::string& base_url, std::string_view relative);

}  // namespace quillora
