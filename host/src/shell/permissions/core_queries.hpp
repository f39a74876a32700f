#pragma once
// The granted core commands that this shell answers: application identity and read-only
// window and monitor state, taken from a snapshot that the window layer fills. Every other
// granted core command answers that this shell does not offer it.
#include <string_view>

#include "commands/command_call.hpp"
#include "shell/backend/window_state_source.hpp"

namespace quillora::shell {

// `command` is a full core name that the permission check allowed.
Outcome answer_core_command(std::string_view command, WindowStateSource& window);

}  // namespace quillora::shell
