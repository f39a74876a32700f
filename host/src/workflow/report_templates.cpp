/*
 * Turns the template commands into requests under one base path and hands back the service's
 * answer. Listing, saving and deleting go straight to the client. Importing checks the ids, takes
 * the staged photos, checks their types, and sends only when all of that holds.
 */
#include "workflow/report_templates.hpp"

#include <nlohmann/json.hpp>

#include "api/json_request.hpp"
#include "workflow/staged_selection.hpp"

namespace quillora {
namespace {

constexpr std::string_view kTemplatesPath = "me/report-templates";

CommandError selection_refused() { return {"invalid_file", "Use de uma a cinco fotos distintas."}; }
CommandError photos_gone() { return {"invalid_file", "Selecione as fotos novamente."}; }
CommandError not_photos() { return {"invalid_file", "Selecione fotos do laudo de exemplo."}; }

std::string template_path(const Uuid& id) { return std::string(kTemplatesPath) + "/" + id.to_string(); }

}  // namespace

CmdResult<nlohmann::json> list_report_templates(ApiClient& api, bool examples) {
  const std::string path = examples ? std::string(kTemplatesPath) + "/examples" : std::string(kTemplatesPath);
  return api.request_json(http::Method::Get, path, nullptr);
}

CmdResult<nlohmann::json> save_report_template(ApiClient& api, const TemplateInput& input) {
  // The id picks the path and the method, yet it also stays in the body, because the whole record
  // is written; a new template sends it as null.
  if (input.id) return send_json_request(api, http::Method::Put, template_path(input.id->value), input);
  return send_json_request(api, http::Method::Post, kTemplatesPath, input);
}

CmdResult<nlohmann::json> delete_report_template(ApiClient& api, const Uuid& id) {
  return send_json_request(api, http::Method::Delete, template_path(id), nlohmann::json::object());
}

CmdResult<nlohmann::json> import_report_template(ApiClient& api, StagedFileStore& staged_files,
                                                 const std::vector<Uuid>& ids, std::string_view report_kind) {
  // The limit comes from kMaxStagedFiles but the message spells out five, so the two must change
  // together.
  if (ids.empty() || ids.size() > kMaxStagedFiles || !all_distinct(ids)) return selection_refused();
  auto files = take_staged_files(staged_files, ids);
  if (!files) return photos_gone();
  // One file of another type refuses the whole import: with "image/png" and "application/pdf"
  // nothing is sent.
  for (const auto& file : *files) {
    if (!std::string_view(file.mime).starts_with("image/")) return not_photos();
  }
  return api.send_multipart_authorized(*files, std::string(kTemplatesPath) + "/import", "report_kind",
                                       report_kind);
}

}  // namespace quillora
