#include "pdf/report_pdf_commands.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "pdf/report_pdf_reply.hpp"

namespace quillora {
namespace {

CommandError save_failed() { return {"save_failed", "Não foi possível salvar o PDF."}; }
CommandError no_dialogs() { return {"internal_error", "Não foi possível concluir esta ação."}; }

}  // namespace

CmdResult<std::string> open_report_pdf(AppState& state, const Uuid& report_id) {
  const std::string path = "reports/" + report_id.to_string() + "/pdf";
  auto reply = state.api->send_authorized(http::Method::Get, path, nullptr, report_pdf_send_options());
  if (!reply) return std::move(reply).error();
  auto pdf = read_report_pdf_response(std::move(reply).value(), report_id, report_copy_unavailable_error);
  if (!pdf) return std::move(pdf).error();
  auto issued = state.pdf_store.insert(std::move(pdf).value());
  if (!issued) return std::move(issued).error();
  return issued->to_json_text();
}

SaveDialogOptions report_copy_dialog_options(std::string suggested_name) {
  return {"Salvar cópia do laudo", {{"Documento PDF", {"pdf"}}}, std::move(suggested_name)};
}

bool write_whole_file(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

CmdResult<bool> save_report_pdf(AppState& state, const Uuid& handle) {
  // Our own reference: a PDF evicted or discarded while the dialog is open is still written.
  auto bytes = state.pdf_store.get(handle);
  if (!bytes) return std::move(bytes).error();
  auto name = state.pdf_store.file_name(handle);
  if (!name) return std::move(name).error();
  if (!state.dialogs) return no_dialogs();
  const auto path = state.dialogs->pick_save_path(report_copy_dialog_options(std::move(name).value()));
  if (!path) return false;
  if (!write_whole_file(*path, **bytes)) return save_failed();
  return true;
}

}  // namespace quillora
