/*
 * Two tasks are registered here over one shared store: the first stages what the dialog returns
 * and answers with JSON text, the second drops a staged file by id, and both hold references that
 * must stay valid while they can run.
 */
#include "files/file_commands.hpp"

#include "commands/command_arguments.hpp"
#include "files/stage_worksheet_files.hpp"

namespace quillora {
namespace {

CommandError no_dialogs() { return {"internal_error", "Não foi possível concluir esta ação."}; }

}  // namespace

void register_file_commands(Dispatcher& dispatcher, const FileServices& services) {
  StagedFileStore& staged_files = services.staged_files;
  // Kept as a reference down into the handler, which tests it on each run; a pointer copied here
  // would still be empty after the shell sets it.
  const std::shared_ptr<FileDialogs>& dialogs = services.dialogs;
  dispatcher.add_task(
      "pick_worksheet_files",
      with_argument<std::vector<Uuid>>(
          "current", [&staged_files, &dialogs](const std::vector<Uuid>& current) -> CmdResult<std::string> {
            if (!dialogs) return no_dialogs();
            auto views = stage_worksheet_files(staged_files, *dialogs, current);
            if (!views) return std::move(views).error();
            return staged_views_json(*views);
          }));

  dispatcher.add_task("discard_worksheet_file",
                      with_argument<Uuid>("id", [&staged_files](const Uuid& id) -> CmdResult<nlohmann::json> {
                        staged_files.remove(id);
                        return nlohmann::json(nullptr);
                      }));
}

}  // namespace quillora
