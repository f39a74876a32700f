// Any bytes as the service's reply to the issue or the reopening of a report (fuzz_reply.hpp's
// form): a PDF is taken only from a complete 2xx reply that starts like one, with the report's
// id known or in its header, and the amounts are read exactly as a reference reading would.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_reply.hpp"
#include "pdf/report_pdf_reply.hpp"
#include "util/unicode_text.hpp"

namespace {

using namespace quillora;

CommandError unavailable() { return {"report_unavailable", "O laudo não pôde ser aberto."}; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A plain reading of a signed decimal header: optional white space, sign, digits only.
std::optional<std::int64_t> reference_i64(const http::Response& reply, std::string_view name) {
  const std::string* value = reply.header(name);
  if (!value) return std::nullopt;
  for (char c : *value) {
    const auto u = static_cast<unsigned char>(c);
    if (u != '\t' && (u < 32 || u > 126)) return std::nullopt;
  }
  std::string_view s = trimmed(*value);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  __int128 magnitude = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > (__int128(1) << 64)) return std::nullopt;
  }
  const __int128 signed_value = negative ? -magnitude : magnitude;
  if (signed_value < INT64_MIN || signed_value > INT64_MAX) return std::nullopt;
  return static_cast<std::int64_t>(signed_value);
}

// The amount a ReportPdf carries: the header's value when the page reads it exactly.
std::optional<std::int64_t> exact_amount(const http::Response& reply, const char* name) {
  const auto value = header_i64(reply, name);
  if (!value || *value > kMaxExactAmount || *value < -kMaxExactAmount) return std::nullopt;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const http::Response reply = fuzz::reply_from_bytes(data, size);
  for (const char* name : {"x-quillora-charged-cents", "x-quillora-balance-cents"}) {
    if (header_i64(reply, name) != reference_i64(reply, name)) __builtin_trap();
  }

  const auto known = Uuid::parse("7d444840-9dc0-11d1-b245-5ffdce74fad2");
  for (const auto given : {std::optional<Uuid>(), known}) {
    for (const auto on_failure : {BodyFailure::network_error, BodyFailure::unavailable}) {
      auto pdf = read_report_pdf_response(reply, given, unavailable, on_failure);
      if (!pdf) {
        // A notice is never blank; an empty code is only ever the service's own, on a refusal.
        const CommandError& error = pdf.error();
        const bool refused = reply.status < 200 || reply.status > 299;
        if (trim_unicode(error.message).empty() || (error.code.empty() && !refused)) __builtin_trap();
        continue;
      }
      const std::string* id_header = reply.header("x-quillora-report-id");
      const bool id_ok = given ? pdf->report_id == *given
                               : id_header && Uuid::parse(trimmed(*id_header)) == pdf->report_id &&
                                     pdf->report_id.has_standard_layout();
      if (reply.status < 200 || reply.status > 299 || reply.body_state != http::BodyState::complete ||
          pdf->bytes != reply.body || !pdf->bytes.starts_with("%PDF-") || !id_ok ||
          pdf->charged_cents != exact_amount(reply, "x-quillora-charged-cents") ||
          pdf->balance_cents != exact_amount(reply, "x-quillora-balance-cents")) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
