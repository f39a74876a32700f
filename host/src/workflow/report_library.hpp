#pragma once
// Thin requests of the report editor and the history screen: text written by the service,
// the list of issued reports and one report's data for a rectification.
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "api/api_client.hpp"
#include "util/uuid.hpp"

namespace quillora {

inline constexpr std::string_view kBuilderConclusionPath = "me/report-builder/conclusion";
inline constexpr std::string_view kBuilderMeasurementsPath = "me/report-builder/measurements";

// POST of any JSON value (null included) as the body; the reply unchanged.
CmdResult<nlohmann::json> ask_builder(ApiClient& api, std::string_view path, const nlohmann::json& input);
// GET "me/reports".
CmdResult<nlohmann::json> report_history(ApiClient& api);
// GET "reports/<id>/revision?include_clinic=true".
CmdResult<nlohmann::json> report_revision(ApiClient& api, const Uuid& report_id);

}  // namespace quillora
