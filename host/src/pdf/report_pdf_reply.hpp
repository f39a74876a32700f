#pragma once
// Reading a report PDF from the service's reply: the PDF as the body, the report's id and the
// amounts in headers. Each caller names the error for a reply that succeeded at the HTTP level
// but brought no usable PDF.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "api/api_client.hpp"
#include "error/command_error.hpp"
#include "http/http_client.hpp"
#include "pdf/pdf_store.hpp"
#include "util/uuid.hpp"

namespace quillora {

inline constexpr std::size_t kMaxReportPdfBytes = 33554432;  // 32 MiB
// The page reads numbers as doubles: an amount beyond ±(2^53 − 1) would reach it changed, and
// its record refuses it, so such a header counts as unusable.
inline constexpr std::int64_t kMaxExactAmount = 9007199254740991;

using UnavailableError = CommandError (*)();

// How a transport failure after a 2xx status is answered. Reopening a copy may say
// "network_error" (trying again costs nothing); generating must answer its own producer's
// error, since the report is already issued and charged and a retry would charge again.
enum class BodyFailure { network_error, unavailable };

// The send options that make the client stop reading past 32 MiB.
inline SendOptions report_pdf_send_options() { return SendOptions{kMaxReportPdfBytes}; }

// The reply is consumed: the PDF's bytes move into the result.
CmdResult<ReportPdf> read_report_pdf_response(http::Response reply, std::optional<Uuid> known_report_id,
                                              UnavailableError unavailable,
                                              BodyFailure on_body_failure = BodyFailure::network_error);

// A signed decimal 64-bit header value ("+7", " -20 ", "007"), or nothing. The amounts of a
// ReportPdf are these values within ±kMaxExactAmount.
std::optional<std::int64_t> header_i64(const http::Response& reply, std::string_view lower_name);

CommandError report_copy_unavailable_error();

}  // namespace quillora
