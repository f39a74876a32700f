#include "dictation/dictation_commands.hpp"

#include <nlohmann/json.hpp>

#include "dictation/dictation_events.hpp"
#include "dictation/dictation_session.hpp"

namespace quillora {
namespace {

// The end of a session's call: the session stops listening, its slot is emptied if it still
// holds this session, and the page's channel is ended.
class SessionRelease {
 public:
  SessionRelease(DictationSlot& slot, const Uuid& id, DictationSignal& control, Channel& events)
      : slot_(slot), id_(id), control_(control), events_(events) {}
  ~SessionRelease() { now(); }
  SessionRelease(const SessionRelease&) = delete;
  SessionRelease& operator=(const SessionRelease&) = delete;

  void now() noexcept {
    if (done_) return;
    done_ = true;
    control_.close();
    {
      std::lock_guard lock(slot_.lock);
      if (slot_.active && slot_.active->id == id_) slot_.active.reset();
    }
    try {
      events_.end();
    } catch (...) {
      // The page stops listening with the command's answer anyway.
    }
  }

 private:
  DictationSlot& slot_;
  Uuid id_;
  DictationSignal& control_;
  Channel& events_;
  bool done_ = false;
};

}  // namespace

void register_dictation_commands(Dispatcher& dispatcher, const DictationServices& services) {
  ApiClient& api = services.api;
  DictationSlot& dictation = services.dictation;
  auto shared = std::make_shared<const DictationOptions>(services.options);
  dispatcher.add_task(
      "start_dictation",
      [&api, &dictation, shared](const CommandArgs& args, const Caller& caller) -> Outcome {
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
          std::lock_guard lock(dictation.lock);
          if (dictation.active) return CommandError("dictation_active", "Encerre o ditado aberto.");
          dictation.active = ActiveDictation{session_id, control};
        }
        // However the session ends, a throw included, the slot is free for the next one.
        SessionRelease release{dictation, session_id, *control, *events};

        CmdResult<void> result = run_dictation_session(api, *builder, *events, control, *shared);
        release.now();
        if (!result) return std::move(result).error();
        return answer_null();
      });
}

}  // namespace quillora
