#include "dictation/dictation_commands.hpp"

#include <nlohmann/json.hpp>

#include "dictation/dictation_events.hpp"
#include "dictation/dictation_session.hpp"

namespace quillora {

void register_dictation_commands(Dispatcher& dispatcher, DictationOptions options) {
  auto shared = std::make_shared<const DictationOptions>(std::move(options));
  dispatcher.add_task("start_dictation", [shared](AppState& state, const CommandArgs& args,
                                                  const Caller& caller) -> Outcome {
    if (!caller.is_window) {
      return Refusal::bridge_text("command start_dictation can only be called from a window");
    }
    auto events = args.get_channel("events");
    if (!events) return std::move(events).error();
    auto builder = args.get_optional<nlohmann::json>("builder");
    if (!builder) return std::move(builder).error();
    if (caller.window_label != "main") return dictation_failed();

    const Uuid session_id = Uuid::random_v4();
    auto control = std::make_shared<DictationSignal>();
    {
      std::lock_guard lock(state.dictation.lock);
      if (state.dictation.active) return CommandError("dictation_active", "Encerre o ditado aberto.");
      state.dictation.active = ActiveDictation{session_id, control};
    }

    CmdResult<void> result = run_dictation_session(*state.api, *builder, *events, control, *shared);

    control->close();  // the session no longer listens
    {
      std::lock_guard lock(state.dictation.lock);
      if (state.dictation.active && state.dictation.active->id == session_id) state.dictation.active.reset();
    }
    events->end();
    if (!result) return std::move(result).error();
    return answer_null();
  });
}

}  // namespace quillora
