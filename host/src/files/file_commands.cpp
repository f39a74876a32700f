#include "files/file_commands.hpp"

#include "files/stage_worksheet_files.hpp"
#include "pdf/report_pdf_commands.hpp"

namespace quillora {
namespace {

CommandError no_dialogs() { return {"internal_error", "Não foi possível concluir esta ação."}; }

}  // namespace

void register_file_commands(Dispatcher& dispatcher) {
  dispatcher.add_task("pick_worksheet_files",
                      [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
                        auto current = args.get<std::vector<Uuid>>("current");
                        if (!current) return std::move(current).error();
                        if (!state.dialogs) return no_dialogs();
                        auto views = stage_worksheet_files(state.staged_files, *state.dialogs, *current);
                        if (!views) return std::move(views).error();
                        return staged_views_json(*views);
                      });

  dispatcher.add_task("discard_worksheet_file",
                      [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
                        auto id = args.get<Uuid>("id");
                        if (!id) return std::move(id).error();
                        state.staged_files.remove(*id);
                        return answer_null();
                      });

  dispatcher.add_task("open_report_pdf",
                      [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
                        auto id = args.get<Uuid>("id");
                        if (!id) return std::move(id).error();
                        auto issued = open_report_pdf(state, *id);
                        if (!issued) return std::move(issued).error();
                        return std::move(issued).value();
                      });

  dispatcher.add_task("save_report_pdf",
                      [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
                        auto handle = args.get<Uuid>("handle");
                        if (!handle) return std::move(handle).error();
                        auto saved = save_report_pdf(state, *handle);
                        if (!saved) return std::move(saved).error();
                        return std::string(*saved ? "true" : "false");
                      });
}

}  // namespace quillora
