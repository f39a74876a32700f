#pragma once
#include "api/api_client.hpp"
#include "commands/dispatcher.hpp"
#include "dictation/dictation_options.hpp"
#include "dictation/dictation_slot.hpp"

namespace quillora {

// start_dictation (a task that answers when its session has ended); stop_dictation is
// answered by the dispatcher itself (core commands).
void register_dictation_commands(Dispatcher& dispatcher, ApiClient& api, DictationSlot& dictation,
                                 DictationOptions options = {});

}  // namespace quillora
