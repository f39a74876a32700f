#pragma once
// Turning a refused service reply into the command error the physician sees.
#include "error/command_error.hpp"
#include "http/http_client.hpp"

namespace quillora {

// The status's default, overridden by the service's own {error, message, issues} body when it
// sent a readable one. Never fails.
CommandError error_from_response(const http::Response& reply);

}  // namespace quillora
