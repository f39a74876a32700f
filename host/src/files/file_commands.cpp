#include "files/file_commands.hpp"

#include "app/app_state.hpp"
#include "commands/command_arguments.hpp"
#include "files/stage_worksheet_files.hpp"

namespace quillora {
namespace {

CommandError no_dialogs() { return {"internal_error", "Não foi possível concluir esta ação."}; }

}  // namespace

void register_file_commands(Dispatcher& dispatcher) {
  dispatcher.add_task(
      "pick_worksheet_files",
      with_argument<std::vector<Uuid>>(
          "current", [](AppState& state, const std::vector<Uuid>& current) -> CmdResult<std::string> {
            if (!state.dialogs) return no_dialogs();
            auto views = stage_worksheet_files(state.staged_files, *state.dialogs, current);
            if (!views) return std::move(views).error();
            return staged_views_json(*views);
          }));

  dispatcher.add_task(
      "discard_worksheet_file",
      with_argument<Uuid>("id", [](AppState& state, const Uuid& id) -> CmdResult<nlohmann::json> {
        state.staged_files.remove(id);
        return nlohmann::json(nullptr);
      }));
}

}  // namespace quillora
