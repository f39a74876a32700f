#pragma once
#include "commands/dispatcher.hpp"

namespace quillora {

// pick_worksheet_files and discard_worksheet_file, each as a task.
void register_file_commands(Dispatcher& dispatcher);

}  // namespace quillora
