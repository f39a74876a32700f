/*
 * Both requests pass the same gate first: a context without a report kind or a patient is answered
 * here and nothing is sent. Past it, the whole input record becomes the POST body.
 */
#include "workflow/report_review.hpp"

#include <nlohmann/json.hpp>

#include "api/json_request.hpp"
#include "workflow/report_context.hpp"

namespace quillora {

CmdResult<nlohmann::json> validate_report(ApiClient& api, const ValidateReportInput& input) {
  if (auto refused = require_report_context(input.context)) return std::move(*refused);
  return send_json_request(api, http::Method::Post, "validate-report", input);
}

CmdResult<nlohmann::json> recalculate_report(ApiClient& api, const ReportDataInput& input) {
  if (auto refused = require_report_context(input.context)) return std::move(*refused);
  return send_json_request(api, http::Method::Post, "recalculate", input);
}

}  // namespace quillora
