#pragma once
// The one thing the host decides about a report's context: that a report kind and a patient
// have been chosen. Every command that works on one exam's report asks this first.
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "error/command_error.hpp"

namespace quillora {

// Holds when the context is an object whose top-level "report_kind" and "patient_id" are
// texts that are not blank (Unicode white space). Reads only; the context is sent as it is.
std::optional<CommandError> require_report_context(const nlohmann::json& context);

}  // namespace quillora
