/*
 * Turns the service's HTTP reply into a ReportPdf or an error. The status is judged first, then
 * the body's state and content, while the id and amounts come from headers through usable_header.
 * An unusable amount is merely left out, but a missing id or a body that is no PDF fails the whole
 * reply with the caller's own error.
 */
#include "pdf/report_pdf_reply.hpp"

#include <charconv>
#include <limits>

#include "api/service_error.hpp"

namespace quillora {
namespace {

bool visible_or_tab(std::string_view value) {
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (!(u == '\t' || (u >= 32 && u <= 126))) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::string_view> usable_header(const http::Response& reply, std::string_view name) {
  const std::string* value = reply.header(name);
  // Checked before trimming, so a CR or LF makes the value unusable instead of being trimmed away.
  if (!value || !visible_or_tab(*value)) return std::nullopt;
  return trim(*value);
}

std::optional<std::int64_t> amount(const http::Response& reply, std::string_view lower_name) {
  const auto value = header_i64(reply, lower_name);
  // Both bounds are inclusive: 9007199254740991 passes, 9007199254740992 counts as absent.
  if (!value || *value > kMaxExactAmount || *value < -kMaxExactAmount) return std::nullopt;
  return value;
}

// An id the page would refuse is no usable id: the report is then issued but unavailable, never
// an answer that the page turns into an incompatible reply after the charge.
std::optional<Uuid> report_id_header(const http::Response& reply) {
  const auto text = usable_header(reply, "x-quillora-report-id");
  if (!text) return std::nullopt;
  const auto id = Uuid::parse(*text);
  if (!id || !id->has_standard_layout()) return std::nullopt;
  return id;
}

}  // namespace

CommandError report_copy_unavailable_error() {
  return {"report_copy_unavailable",
          "Não foi possível abrir esta cópia agora. Tente novamente; o laudo continua guardado e a "
          "reentrega não gera cobrança."};
}

std::optional<std::int64_t> header_i64(const http::Response& reply, std::string_view lower_name) {
  auto text = usable_header(reply, lower_name);
  if (!text) return std::nullopt;
  std::string_view digits = *text;
  bool negative = false;
  // Takes off one sign only: "+-5" leaves "-5", which the digit check refuses, and a lone "-"
  // leaves nothing.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // Parsed as a magnitude so that −9223372036854775808 fits.
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  // A value beyond 64 unsigned bits, such as 18446744073709551616, fails here as out of range.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  constexpr std::uint64_t max_positive = 9223372036854775807ull;
  if (negative) {
    if (magnitude > max_positive + 1) return std::nullopt;
    // The magnitude 9223372036854775808 has no positive int64 to negate, so it maps straight to
    // the minimum; "-20" takes the other branch.
    return magnitude == max_positive + 1 ? std::numeric_limits<std::int64_t>::min()
                                         : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > max_positive) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

CmdResult<ReportPdf> read_report_pdf_response(http::Response reply, std::optional<Uuid> known_report_id,
                                              UnavailableError unavailable, BodyFailure on_body_failure) {
  if (reply.status < 200 || reply.status > 299) return error_from_response(reply);
  // The client refused an announced or a read length above 32 MiB.
  if (reply.body_state == http::BodyState::too_large) return unavailable();

  // A known id wins, and the header is then not read at all.
  const std::optional<Uuid> report_id = known_report_id ? known_report_id : report_id_header(reply);
  const auto charged = amount(reply, "x-quillora-charged-cents");
  const auto balance = amount(reply, "x-quillora-balance-cents");

  // Tested before the content, since a body cut short could still begin with "%PDF-".
  if (reply.body_state == http::BodyState::failed) {
    if (on_body_failure == BodyFailure::unavailable) return unavailable();
    return errors::network();
  }
  std::string& body = reply.body;
  // Exactly 33554432 bytes still pass. Only the five-byte signature is checked, not the rest of
  // the document.
  if (body.size() > kMaxReportPdfBytes || body.size() < 5 || !std::string_view(body).starts_with("%PDF-")) {
    return unavailable();
  }
  // Reached with no id only when the caller passed none and the header held no usable one.
  if (!report_id) return unavailable();
  return ReportPdf{*report_id, std::move(body), charged, balance};
}

}  // namespace quillora
