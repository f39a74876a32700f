#include "pdf/pdf_commands.hpp"

#include "app/app_state.hpp"
#include "commands/command_arguments.hpp"
#include "pdf/report_pdf_commands.hpp"

namespace quillora {

void register_pdf_commands(Dispatcher& dispatcher) {
  dispatcher.add_immediate(
      "discard_report_pdf",
      with_argument<Uuid>("handle", [](AppState& state, const Uuid& handle) -> CmdResult<nlohmann::json> {
        if (auto removed = state.pdf_store.remove(handle); !removed) return std::move(removed).error();
        return nlohmann::json(nullptr);
      }));

  dispatcher.add_task("open_report_pdf", with_argument<Uuid>("id", [](AppState& state, const Uuid& id) {
                        return open_report_pdf(state, id);
                      }));

  // true when written, false when the physician cancelled the dialog.
  dispatcher.add_task(
      "save_report_pdf",
      with_argument<Uuid>("handle", [](AppState& state, const Uuid& handle) -> CmdResult<nlohmann::json> {
        auto saved = save_report_pdf(state, handle);
        if (!saved) return std::move(saved).error();
        return nlohmann::json(*saved);
      }));
}

}  // namespace quillora
