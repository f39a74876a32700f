#pragma once
#include "commands/dispatcher.hpp"

namespace quillora {

// Every command of the program, registered once at start-up. A command is added here, one
// line per subsystem, when its body exists; until then its name gets the not-found text.
void register_all_commands(Dispatcher& dispatcher);

}  // namespace quillora
