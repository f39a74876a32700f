#pragma once
// The one error shape of every command: a code, a Portuguese message for the physician and,
// when the service caused it, the HTTP status and the service's issues.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "util/result.hpp"

namespace quillora {

struct CommandError {
  std::string code;
  std::string message;
  std::optional<std::uint16_t> status;
  std::shared_ptr<const nlohmann::json> issues;  // absent when null

  CommandError() = default;
  CommandError(std::string code_, std::string message_);

  // A service refusal: the parsed body's code, message and issues win over the defaults.
  static CommandError from_parts(std::uint16_t status, std::string default_code, std::string default_message,
                                 std::optional<CommandError> parsed);

  // Keys in sorted order; absent fields are left out.
  nlohmann::json to_json() const;
  // One line for fatal start-up messages.
  std::string debug() const;

  bool operator==(const CommandError& other) const;
};

template <class T>
using CmdResult = Result<T, CommandError>;

namespace errors {
CommandError unauthorized();
CommandError network();
CommandError invalid_server_response();
CommandError invalid_request();
}  // namespace errors

}  // namespace quillora
