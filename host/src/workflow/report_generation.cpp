#include "workflow/report_generation.hpp"

#include <nlohmann/json.hpp>

#include "pdf/report_pdf_reply.hpp"
#include "workflow/report_context.hpp"

namespace quillora {
namespace {

CommandError incomplete_attempt() {
  return {"bad_request", "A tentativa de emissão está incompleta. Volte à conferência e tente novamente."};
}

// The extraction travels with its proof, and a rectification with the report it replaces.
bool pairs_hold(const GenerateReportInput& input) {
  if (input.extracted_original.has_value() != input.extraction_proof.has_value()) return false;
  return input.rectification.has_value() == input.supersedes_report_id.has_value();
}

}  // namespace

CommandError report_issued_unavailable_error() {
  return {"report_issued_but_unavailable",
          "O laudo foi emitido e pode ter sido cobrado, mas o PDF não pôde ser aberto. Não gere "
          "novamente: recupere a cópia no Histórico."};
}

namespace {

// After a 2xx the report exists and may be charged: whatever fails from here on (the body lost
// in transit, an unusable reply, the PDF store, memory) is answered as issued but unavailable,
// never with a text that invites a second emission and a second charge.
CmdResult<std::string> keep_issued(PdfStore& pdf_store, http::Response reply) {
  const auto read = [&reply] {
    return read_report_pdf_response(std::move(reply), std::nullopt, report_issued_unavailable_error,
                                    BodyFailure::unavailable);
  };
  if (reply.status < 200 || reply.status > 299) return read().error();  // the service's refusal, as it came
  try {
    auto pdf = read();
    if (!pdf) return std::move(pdf).error();
    auto kept = pdf_store.insert(std::move(pdf).value());
    if (!kept) return report_issued_unavailable_error();
    return kept->to_json_text();
  } catch (...) {
    return report_issued_unavailable_error();
  }
}

}  // namespace

CmdResult<std::string> generate_report(ApiClient& api, PdfStore& pdf_store,
                                       const GenerateReportInput& input) {
  if (auto refused = require_report_context(input.context)) return std::move(*refused);
  if (!pairs_hold(input)) return incomplete_attempt();

  nlohmann::json body;
  try {
    body = json::to_value(input);
  } catch (const std::exception&) {
    return errors::invalid_request();
  }

  // Sent once; only a 401 and a refreshed token make the client send it again.
  auto reply = api.send_authorized(http::Method::Post, "generate-report", &body, report_pdf_send_options());
  if (!reply) return std::move(reply).error();
  return keep_issued(pdf_store, std::move(reply).value());
}

}  // namespace quillora
