#pragma once
#include "commands/dispatcher.hpp"

namespace quillora {

// discard_report_pdf, answered at once (a short write lock on the store).
void register_pdf_commands(Dispatcher& dispatcher);

}  // namespace quillora
