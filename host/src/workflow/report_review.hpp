#pragma once
// The review screen's two questions to the service about the report being edited: may it be
// issued (validation), and what follows from the data so far (recalculation).
#include <nlohmann/json_fwd.hpp>

#include "api/api_client.hpp"
#include "workflow/report_inputs.hpp"

namespace quillora {

// POST "validate-report"; the service's reply unchanged.
CmdResult<nlohmann::json> validate_report(ApiClient& api, const ValidateReportInput& input);
// POST "recalculate"; the service's reply unchanged.
CmdResult<nlohmann::json> recalculate_report(ApiClient& api, const ReportDataInput& input);

}  // namespace quillora
