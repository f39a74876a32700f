/*
 * Checks run from cheap to costly: the context, the ids, the staged files, then the context's
 * text. The first failure is answered and nothing is sent.
 */
#include "workflow/worksheet_processing.hpp"

#include <nlohmann/json.hpp>

#include "json/write.hpp"
#include "workflow/report_context.hpp"
#include "workflow/staged_selection.hpp"

namespace quillora {
namespace {

CommandError selection_refused() {
  // The upper limit is read from the constant, so the message follows when the limit changes.
  return {"invalid_file", "Selecione entre 1 e " + std::to_string(kMaxStagedFiles) + " arquivos distintos."};
}

CommandError files_gone() { return {"staged_file_not_found", "Selecione os arquivos do exame novamente."}; }

CommandError context_unwritable() { return {"invalid_request", "Dados do exame inválidos."}; }

}  // namespace

CmdResult<nlohmann::json> process_worksheet(ApiClient& api, StagedFileStore& staged_files,
                                            const std::vector<Uuid>& ids, const nlohmann::json& context) {
  if (auto refused = require_report_context(context)) return std::move(*refused);
  // Naming one file twice is refused here, though a training upload allows it.
  if (ids.empty() || ids.size() > kMaxStagedFiles || !all_distinct(ids)) return selection_refused();
  auto files = take_staged_files(staged_files, ids);
  if (!files) return files_gone();
  std::string context_text;
  try {
    // Writing can throw, for instance on text that is not valid UTF-8; the exception becomes an
    // ordinary refusal.
    context_text = json::write(context);
  } catch (const std::exception&) {
    return context_unwritable();
  }
  return api.send_multipart_authorized(*files, "process-worksheet", "context", context_text);
}

}  // namespace quillora
