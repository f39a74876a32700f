#pragma once
#include "app/app_state.hpp"
#include "commands/dispatcher.hpp"

namespace quillora {

// Every command of the program, registered once at start-up. A command is added here, one
// line per subsystem, when its body exists; until then its name gets the not-found text. Each
// subsystem gets only the parts of `state` it uses, and its bodies keep them for the process.
void register_all_commands(Dispatcher& dispatcher, AppState& state);

}  // namespace quillora
