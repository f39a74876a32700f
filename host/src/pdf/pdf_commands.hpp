#pragma once
#include "commands/dispatcher.hpp"

namespace quillora {

// open_report_pdf and save_report_pdf as tasks; discard_report_pdf answered at once (a short
// write lock on the store).
void register_pdf_commands(Dispatcher& dispatcher);

}  // namespace quillora
