#pragma once
#include "commands/dispatcher.hpp"
#include "dictation/dictation_options.hpp"

namespace quillora {

// start_dictation (a task that answers when its session has ended); stop_dictation is
// answered by the dispatcher itself (core commands).
void register_dictation_commands(Dispatcher& dispatcher, DictationOptions options = {});

}  // namespace quillora
