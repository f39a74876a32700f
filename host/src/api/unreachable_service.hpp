#pragma once
// What the physician is told when the service could not be reached: "network_error" with a
// message that says what failed (the network, the clinic's proxy, the service's certificate,
// the computer's clock), for the HTTPS calls and for dictation's socket alike.
#include "error/command_error.hpp"
#include "http/http_client.hpp"

namespace quillora {

CommandError unreachable_service(http::TransportError why);

// For dictation: nothing when a touch of the microphone may well mend it (the network), and
// the session's own interruption is told; otherwise "dictation_failed" with the text of
// unreachable_service, the confirmed text said to be kept and no word of trying again.
std::optional<CommandError> dictation_unreachable(http::TransportError why);
// The same for a call of the session that failed (its "me"), from what unreachable_service told.
std::optional<CommandError> dictation_unreachable(const CommandError& call_failure);

}  // namespace quillora
