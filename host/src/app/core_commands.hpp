#pragma once
#include "commands/dispatcher.hpp"
#include "dictation/dictation_slot.hpp"

namespace quillora {

// Registers the commands every build has (runtime_info, stop_dictation).
void register_core_commands(Dispatcher& dispatcher, DictationSlot& dictation);

}  // namespace quillora
