#pragma once
#include "api/api_client.hpp"
#include "commands/dispatcher.hpp"
#include "dictation/dictation_options.hpp"
#include "dictation/dictation_slot.hpp"

namespace quillora {

// start_dictation (a task that answers when its session has ended); stop_dictation is
// answered by the dispatcher itself (core commands).
struct DictationServices {
  ApiClient& api;
  DictationSlot& dictation;    // the one session open at a time
  DictationOptions options{};  // the program's defaults; tests script the clock and microphone
};

void register_dictation_commands(Dispatcher& dispatcher, const DictationServices& services);

}  // namespace quillora
