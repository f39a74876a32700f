/*
 * Builds, serialises and compares the error value that commands return. An error starts from one
 * of the fixed constructors in errors or from a service reply through from_parts, then leaves as
 * JSON or as one line of text.
 */
#include "error/command_error.hpp"

#include <nlohmann/json.hpp>

namespace quillora {

CommandError::CommandError(std::string code_, std::string message_)
    : code(std::move(code_)), message(std::move(message_)) {}

CommandError CommandError::from_parts(std::uint16_t status, std::string default_code,
                                      std::string default_message, std::optional<CommandError> parsed) {
  // A parsed error replaces both defaults together, and its issues come along with it.
  CommandError error =
      parsed ? std::move(*parsed) : CommandError(std::move(default_code), std::move(default_message));
  // Set last, so the given status overwrites one the parsed error may carry.
  error.status = status;
  return error;
}

nlohmann::json CommandError::to_json() const {
  nlohmann::json out = nlohmann::json::object();
  out["code"] = code;
  if (issues) out["issues"] = *issues;
  out["message"] = message;
  if (status) out["status"] = *status;
  return out;
}

std::string CommandError::debug() const {
  std::string text = "CommandError { code: \"" + code + "\", message: \"" + message + "\", status: ";
  text += status ? std::to_string(*status) : std::string("None");
  text += ", issues: ";
  // The replace handler substitutes invalid UTF-8 instead of throwing, and indent -1 keeps the
  // dump on one line.
  text +=
      issues ? issues->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : std::string("None");
  text += " }";
  return text;
}

bool CommandError::operator==(const CommandError& other) const {
  // Compares the JSON values, not the pointers; absent issues equal only absent issues.
  const bool same_issues = (!issues && !other.issues) || (issues && other.issues && *issues == *other.issues);
  return code == other.code && message == other.message && status == other.status && same_issues;
}

namespace errors {
// These set neither status nor issues, so to_json gives just code and message.
CommandError unauthorized() { return {"unauthorized", "Entre novamente para continuar."}; }
CommandError network() {
  return {"network_error", "Não foi possível conectar ao Quillora. Verifique sua rede e tente novamente."};
}
CommandError invalid_server_response() {
  return {"invalid_server_response",
          "O servidor devolveu uma resposta incompatível com esta versão do aplicativo."};
}
CommandError invalid_request() { return {"invalid_request", "Dados inválidos."}; }
}  // namespace errors

}  // namespace quillora
