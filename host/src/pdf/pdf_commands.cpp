#include "pdf/pdf_commands.hpp"

namespace quillora {

void register_pdf_commands(Dispatcher& dispatcher) {
  dispatcher.add_immediate("discard_report_pdf",
                           [](AppState& state, const CommandArgs& args, const Caller&) -> Outcome {
                             auto handle = args.get<Uuid>("handle");
                             if (!handle) return std::move(handle).error();
                             if (auto removed = state.pdf_store.remove(*handle); !removed)
                               return std::move(removed).error();
                             return answer_null();
                           });
}

}  // namespace quillora
