/*
 * Registers three report PDF commands and binds each to the services it uses. Discarding is
 * immediate, while opening and saving run as tasks, since one waits for the service and the other
 * for a dialog.
 */
#include "pdf/pdf_commands.hpp"

#include "commands/command_arguments.hpp"
#include "pdf/report_pdf_commands.hpp"

namespace quillora {

void register_pdf_commands(Dispatcher& dispatcher, const PdfServices& services) {
  ApiClient& api = services.api;
  PdfStore& pdf_store = services.pdf_store;
  // Kept as a reference to the caller's shared_ptr, because a copy taken now would stay empty
  // after the shell sets it. The shared_ptr itself must outlive the save handler.
  const std::shared_ptr<FileDialogs>& dialogs = services.dialogs;
  dispatcher.add_immediate(
      "discard_report_pdf",
      with_argument<Uuid>("handle", [&pdf_store](const Uuid& handle) -> CmdResult<nlohmann::json> {
        // An unknown handle is answered with null too, since remove() fails only when the store is
        // unusable.
        if (auto removed = pdf_store.remove(handle); !removed) return std::move(removed).error();
        return nlohmann::json(nullptr);
      }));

  dispatcher.add_task("open_report_pdf", with_argument<Uuid>("id", [&api, &pdf_store](const Uuid& id) {
                        return open_report_pdf(api, pdf_store, id);
                      }));

  // true when written, false when the physician cancelled the dialog.
  dispatcher.add_task(
      "save_report_pdf",
      with_argument<Uuid>("handle", [&pdf_store, &dialogs](const Uuid& handle) -> CmdResult<nlohmann::json> {
        auto saved = save_report_pdf(pdf_store, dialogs.get(), handle);
        if (!saved) return std::move(saved).error();
        return nlohmann::json(*saved);
      }));
}

}  // namespace quillora
