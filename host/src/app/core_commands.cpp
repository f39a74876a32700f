// The commands the dispatcher answers itself: runtime_info and stop_dictation.
#include "app/core_commands.hpp"

namespace quillora {
namespace {

#if defined(_WIN32)
constexpr std::string_view kTarget = "windows";
#elif defined(__APPLE__)
constexpr std::string_view kTarget = "macos";
#else
// The fallback for every target that is neither Windows nor Apple, so another Unix also reports
// linux.
constexpr std::string_view kTarget = "linux";
#endif

CommandError dictation_interrupted() {
  return {"dictation_failed",
          "O ditado foi interrompido. O texto confirmado foi preservado. Toque no microfone para "
          "retomar."};
}

}  // namespace

void register_core_commands(Dispatcher& dispatcher, const CoreServices& services) {
  DictationSlot& dictation = services.dictation;
  dispatcher.add_immediate("runtime_info", [](const CommandArgs&, const Caller&) -> Outcome {
    return "{\"version\":\"0.1.0\",\"target\":\"" + std::string(kTarget) + "\"}";
  });

  // The body captures the slot itself and not `services`, which may be a temporary of the
  // registering call; the slot has to outlive the dispatcher's use of this body.
  dispatcher.add_immediate(
      "stop_dictation", [&dictation](const CommandArgs& args, const Caller& caller) -> Outcome {
        if (!caller.is_window) {
          return Refusal::bridge_text("command stop_dictation can only be called from a window");
        }
        // Read before the window label is checked, so a window other than main that sends a bad
        // `cancel` hears about the argument, and gets the dictation error only when the argument
        // is valid.
        auto cancel = args.get<bool>("cancel");
        if (!cancel) return std::move(cancel).error();
        if (caller.window_label != "main") return dictation_interrupted();
        stop_active_dictation(dictation, *cancel);
        return answer_null();
      });
}

}  // namespace quillora
