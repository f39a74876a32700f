#pragma once
// The events of a dictation session for the page, built from the service's text messages,
// and the two errors a session ends with.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "error/command_error.hpp"

namespace quillora {

CommandError dictation_failed();
CommandError microphone_unavailable();

// Outcome of a sent event: a refused one becomes "dictation_failed".
CmdResult<void> map_dictation_failure(bool sent);

struct BuiltEvent {
  std::optional<std::string> event_json;  // none: nothing goes to the page
  bool fails_session = false;             // a "document" without a text body
};

// `message` is a parsed object whose "type" is a string. The event's keys are in ascending
// order; values the host does not read are copied as they came.
BuiltEvent build_dictation_event(const nlohmann::json& message);

}  // namespace quillora
