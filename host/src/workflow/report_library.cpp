#include "workflow/report_library.hpp"

#include <nlohmann/json.hpp>

#include "api/json_request.hpp"

namespace quillora {

CmdResult<nlohmann::json> ask_builder(ApiClient& api, std::string_view path, const nlohmann::json& input) {
  return send_json_request(api, http::Method::Post, path, input);
}

CmdResult<nlohmann::json> report_history(ApiClient& api) {
  return api.request_json(http::Method::Get, "me/reports", nullptr);
}

CmdResult<nlohmann::json> report_revision(ApiClient& api, const Uuid& report_id) {
  return api.request_json(http::Method::Get,
                          "reports/" + report_id.to_string() + "/revision?include_clinic=true", nullptr);
}

}  // namespace quillora
