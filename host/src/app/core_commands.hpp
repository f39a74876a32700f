#pragma once
#include "commands/dispatcher.hpp"
#include "dictation/dictation_slot.hpp"

namespace quillora {

struct CoreServices {
  DictationSlot& dictation;  // stop_dictation ends the session held here
};

// Registers the commands every build has (runtime_info, stop_dictation).
void register_core_commands(Dispatcher& dispatcher, const CoreServices& services);

}  // namespace quillora
