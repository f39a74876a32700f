#pragma once
// Reopening a past report's PDF into the PDF store and saving a copy of a kept one.
#include <string>

#include "api/api_client.hpp"
#include "error/command_error.hpp"
#include "pdf/pdf_store.hpp"
#include "shell/backend/file_dialogs.hpp"
#include "util/uuid.hpp"

namespace quillora {

// The IssuedReport as JSON text.
CmdResult<std::string> open_report_pdf(ApiClient& api, PdfStore& pdf_store, const Uuid& report_id);

// True when written, false when the physician cancelled the dialog. `dialogs` is null until
// the shell has set them.
CmdResult<bool> save_report_pdf(PdfStore& pdf_store, FileDialogs* dialogs, const Uuid& handle);

SaveDialogOptions report_copy_dialog_options(std::string suggested_name);

}  // namespace quillora
