/*
 * Fetches a report's PDF into the store and writes a stored one to a path the physician picks.
 * Opening stops at the first error and otherwise answers with a new handle. Saving takes that
 * handle, so the store must still hold the PDF when it begins.
 */
#include "pdf/report_pdf_commands.hpp"

#include "pdf/report_pdf_reply.hpp"
#include "pdf/whole_file.hpp"

namespace quillora {
namespace {

CommandError save_failed() { return {"save_failed", "Não foi possível salvar o PDF."}; }
CommandError no_dialogs() { return {"internal_error", "Não foi possível concluir esta ação."}; }

}  // namespace

CmdResult<std::string> open_report_pdf(ApiClient& api, PdfStore& pdf_store, const Uuid& report_id) {
  const std::string path = "reports/" + report_id.to_string() + "/pdf";
  auto reply = api.send_authorized(http::Method::Get, path, nullptr, report_pdf_send_options());
  if (!reply) return std::move(reply).error();
  // The requested id is passed in, so the reply needs no id header. A body that fails in transfer
  // gives the network error, the default.
  auto pdf = read_report_pdf_response(std::move(reply).value(), report_id, report_copy_unavailable_error);
  if (!pdf) return std::move(pdf).error();
  auto issued = pdf_store.insert(std::move(pdf).value());
  if (!issued) return std::move(issued).error();
  return issued->to_json_text();
}

SaveDialogOptions report_copy_dialog_options(std::string suggested_name) {
  return {"Salvar cópia do laudo", {{"Documento PDF", {"pdf"}}}, std::move(suggested_name)};
}

CmdResult<bool> save_report_pdf(PdfStore& pdf_store, FileDialogs* dialogs, const Uuid& handle) {
  // Our own reference: a PDF evicted or discarded while the dialog is open is still written.
  auto bytes = pdf_store.get(handle);
  if (!bytes) return std::move(bytes).error();
  auto name = pdf_store.file_name(handle);
  // get and file_name lock separately; an eviction between them ends here, before a dialog opens.
  if (!name) return std::move(name).error();
  if (!dialogs) return no_dialogs();
  const auto path = dialogs->pick_save_path(report_copy_dialog_options(std::move(name).value()));
  // No path means a cancelled dialog, which is a result and not an error.
  if (!path) return false;
  if (!write_whole_file(*path, **bytes)) return save_failed();
  return true;
}

}  // namespace quillora
