#include "workflow/report_library.hpp"

#include <nlohmann/json.hpp>

#include "api/api_client.hpp"
#include "api/json_request.hpp"

namespace quillora {

CmdResult<nlohmann::json> ask_builder(ApiClient& api, std::string_view path, const nlohmann::json& input) {
  return send_json_request(api, http::Method::Post, path, input);
}

// A history past the reply bound (some 100,000 reports) is not read whole into the page; the
// physician is told so, and the page keeps the history it shows.
CmdResult<nlohmann::json> report_history(ApiClient& api) {
  auto reply = api.send_authorized(http::Method::Get, "me/reports", nullptr);
  if (!reply) return std::move(reply).error();
  if (reply->status >= 200 && reply->status <= 299 && reply->body_state == http::BodyState::too_large)
    return CommandError{"history_too_large",
                        "O histórico é grande demais para ser mostrado de uma vez. Seus laudos continuam "
                        "guardados no Quillora."};
  return api.decode_json(*reply);
}

CmdResult<nlohmann::json> report_revision(ApiClient& api, const Uuid& report_id) {
  return api.request_json(http::Method::Get,
                          "reports/" + report_id.to_string() + "/revision?include_clinic=true", nullptr);
}

}  // namespace quillora
