#pragma once
// The physician's report templates, kept by the service: listed, saved, deleted, and made by
// the service from photos of an example report. The host keeps none of them.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/api_client.hpp"
#include "files/staged_file_store.hpp"
#include "workflow/record_uuid.hpp"
#include "workflow/report_inputs.hpp"

namespace quillora {

// GET "me/report-templates", or its "/examples".
CmdResult<nlohmann::json> list_report_templates(ApiClient& api, bool examples);
// PUT "me/report-templates/<id>" with an id, POST "me/report-templates" without.
CmdResult<nlohmann::json> save_report_template(ApiClient& api, const TemplateInput& input);
// DELETE "me/report-templates/<id>" with the body {}.
CmdResult<nlohmann::json> delete_report_template(ApiClient& api, const Uuid& id);
// One to five distinct staged photos and the report kind, as it came, in one multipart POST.
CmdResult<nlohmann::json> import_report_template(ApiClient& api, StagedFileStore& staged_files,
                                                 const std::vector<Uuid>& ids, std::string_view report_kind);

}  // namespace quillora
