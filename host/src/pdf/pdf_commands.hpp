#pragma once
#include <memory>

#include "api/api_client.hpp"
#include "commands/dispatcher.hpp"
#include "pdf/pdf_store.hpp"
#include "shell/backend/file_dialogs.hpp"

namespace quillora {

// open_report_pdf and save_report_pdf as tasks; discard_report_pdf answered at once (a short
// write lock on the store).
struct PdfServices {
  ApiClient& api;
  PdfStore& pdf_store;
  // Set by the shell after the commands are registered; empty until then.
  const std::shared_ptr<FileDialogs>& dialogs;
};

void register_pdf_commands(Dispatcher& dispatcher, const PdfServices& services);

}  // namespace quillora
