#pragma once
#include "commands/dispatcher.hpp"

namespace quillora {

// pick_worksheet_files, discard_worksheet_file, open_report_pdf and save_report_pdf, each
// as a task.
void register_file_commands(Dispatcher& dispatcher);

}  // namespace quillora
