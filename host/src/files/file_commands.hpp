#pragma once
#include <memory>

#include "commands/dispatcher.hpp"
#include "files/staged_file_store.hpp"
#include "shell/backend/file_dialogs.hpp"

namespace quillora {

struct FileServices {
  StagedFileStore& staged_files;  // the exam files picked and not discarded
  // Set by the shell after the commands are registered; empty until then.
  const std::shared_ptr<FileDialogs>& dialogs;
};

// pick_worksheet_files and discard_worksheet_file, each as a task.
void register_file_commands(Dispatcher& dispatcher, const FileServices& services);

}  // namespace quillora
