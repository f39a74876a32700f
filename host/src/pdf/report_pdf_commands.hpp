#pragma once
// Reopening a past report's PDF into the PDF store and saving a copy of a kept one.
#include <string>

#include "app/app_state.hpp"
#include "error/command_error.hpp"
#include "util/uuid.hpp"

namespace quillora {

// The IssuedReport as JSON text.
CmdResult<std::string> open_report_pdf(AppState& state, const Uuid& report_id);

// True when written, false when the physician cancelled the dialog.
CmdResult<bool> save_report_pdf(AppState& state, const Uuid& handle);

SaveDialogOptions report_copy_dialog_options(std::string suggested_name);

}  // namespace quillora
