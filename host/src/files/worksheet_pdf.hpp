#pragma once
// The checks a worksheet PDF passes before it is staged: whole (its end-of-file marker in the
// last 1,024 bytes), loadable without a password (damage the reader can repair is allowed; the
// bytes are staged as they came), not encrypted, 1 to 10 pages. Its pages are never rendered.
#include <cstdint>
#include <string_view>

#include "error/command_error.hpp"

namespace quillora {

inline constexpr std::uint64_t kMaxPdfPages = 10;

// The page count, or "unsupported_file" / "invalid_file" with the physician's text.
CmdResult<std::uint64_t> check_worksheet_pdf(std::string_view bytes);

}  // namespace quillora
