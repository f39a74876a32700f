#pragma once
#include <memory>

#include "commands/dispatcher.hpp"
#include "files/staged_file_store.hpp"
#include "shell/backend/file_dialogs.hpp"

namespace quillora {

// pick_worksheet_files and discard_worksheet_file, each as a task. `dialogs` is set by the
// shell after the commands are registered.
void register_file_commands(Dispatcher& dispatcher, StagedFileStore& staged_files,
                            const std::shared_ptr<FileDialogs>& dialogs);

}  // namespace quillora
