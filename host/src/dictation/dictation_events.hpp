#pragma once
// The service's socket messages read into the events of a dictation session for the page,
// and the two errors a session ends with.
#include <string>

#include "dictation/ws_connection.hpp"
#include "error/command_error.hpp"

namespace quillora {

CommandError dictation_failed();
CommandError microphone_unavailable();
// The report is past what one dictation message carries: what the physician can do instead.
CommandError dictation_report_too_long();

// Outcome of a sent event: a refused one becomes "dictation_failed".
CmdResult<void> map_dictation_failure(bool sent);

// What one message of the service's socket asks of the session.
struct DictationMessage {
  enum class Effect {
    ignored,      // nothing goes to the page; the session goes on
    ready,        // the "ready" event; only the first one starts capture
    event,        // an event for the page; the session goes on
    final_event,  // "done" or "error": the event, then the session ends with success
    failed,       // the session ends with "dictation_failed" and nothing goes to the page
  } effect = Effect::ignored;
  std::string event_json;  // ready, event, final_event: keys in ascending order
};

// Reads a message as the socket delivered it. Only text can be read; JSON nested deeper than
// the host's reader allows is refused like any text that is not JSON. Values the host does
// not read are copied as they came. Never throws.
DictationMessage read_dictation_message(const WsInbound& message);

}  // namespace quillora
